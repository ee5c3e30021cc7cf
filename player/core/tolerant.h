#pragma once
// A step that may fail without stopping the sequence it belongs to (start-up, shutdown, a
// dispatcher step): its error is logged under "korvel.core" and the sequence goes on.

#include <exception>

namespace korvel::core {

void logSkippedStep(const char* step, const char* what);
// A command key no row has, or an argument its row does not take.
void logRefusedCommand(const char* why);

template <typename Step>
void tolerant(const char* step, Step&& run) {
    try {
        run();
    } catch (const std::exception& error) {
        logSkippedStep(step, error.what());
    } catch (...) {
        logSkippedStep(step, "unknown error");
    }
}

}  // namespace korvel::core
