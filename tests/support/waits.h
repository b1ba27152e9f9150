#pragma once

// How long a test waits for something that must happen. Generous because the
// tests run two at a time, under sanitizers, on loaded machines: a wait that
// ends early costs nothing, one that ends too soon fails a sound program.
inline constexpr int kWaitMs = 30000;
