#pragma once
// What the smoke test and the demo peer it runs agree on.

namespace smoke {

// The password the emulator gives every demo account.
inline constexpr char kDemoPassword[] = "smoke-demo-password";
// The conversation bob started before alice signs in, and the text he sends while she is signed in.
inline constexpr char kSeededText[] = "hi alice, are we still on for saturday?";
inline constexpr char kPeerText[] = "hello alice, bob here";

}  // namespace smoke
