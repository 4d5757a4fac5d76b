// What the process needs before anything else runs.
#pragma once

namespace tvx {

/// Standard input, output and error that are closed at start are opened on
/// the null device, so that no file tvx opens takes their place. A reader
/// of the output that goes away shows as a failed write, not a killed run.
void prepareProcess();

} // namespace tvx
