#pragma once
// What the smoke test and the peer process it starts agree on.

namespace smoke {

// The password the emulator gives every demo account.
inline constexpr char kDemoPassword[] = "smoke-demo-password";
// The text the peer sends to the account signed in on the program.
inline constexpr char kPeerText[] = "hello alice, bob here";

// The peer's environment: the emulator's deployment file, and the sign-in of its demo account.
inline constexpr char kPeerDeploymentVariable[] = "DNMR_SMOKE_PEER_DEPLOYMENT";
inline constexpr char kPeerEmailVariable[] = "DNMR_SMOKE_PEER_EMAIL";
inline constexpr char kPeerCodeVariable[] = "DNMR_SMOKE_PEER_CODE";
inline constexpr char kPeerRecipientVariable[] = "DNMR_SMOKE_PEER_RECIPIENT";

}  // namespace smoke
