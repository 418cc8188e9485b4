// Verifier.h — the server's side of a verification: a child process
// (`PROGRAM --verify`) with limits on its CPU time, memory and wall time gets the
// recording on a pipe and answers with its Verdict. A child that dies, overruns or
// answers nonsense gives the verdict "limits"; the server itself never replays.
//
//   Verifier verifier("/usr/bin/kiv-tesmarok-server", {});
//   Verdict v = verifier.verify(bytes); // any thread; one child per call
#pragma once

#include <string>
#include <vector>

#include "server/Sandbox.h"
#include "server/Verdict.h"

class Verifier {
public:
    struct Limits {
        Sandbox::Limits child;
        double wallSeconds = 60;
    };

    Verifier(std::string program, Limits limits) : program_(std::move(program)), limits_(limits) {}

    Verdict verify(const std::vector<uint8_t>& bytes) const;
    double wallSeconds() const { return limits_.wallSeconds; }

private:
    std::string program_;
    Limits limits_;
};
