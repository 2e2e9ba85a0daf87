#pragma once
// The hCaptcha challenge the service may ask for before it takes an add request: the captcha
// window registers how to run it; the add flows call it and retry with the solved token.
#include <QString>
#include <functional>

namespace contacthcaptcha {

using Solved = std::function<void(const QString& token)>;
using Runner = std::function<void(Solved solved)>;

// Registered once by the captcha windows (an empty runner unregisters).
void setRunner(Runner runner);
// Opens the challenge; `solved` gets the token once the user solved it. False (logged) when no
// runner is registered: the flow ends without a retry.
bool run(Solved solved);

}  // namespace contacthcaptcha
