// --record: the input every frame of the run received and, where it differs from the
// headless virtual clock's, its length, written at the end as an input script that
// `--input` plays back.
#pragma once

#include <string>

#include "engine/core/World.h"
#include "engine/platform/InputRecorder.h"

namespace app {

class RunRecorder {
  public:
    RunRecorder() = default;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;
    // A run that returns early leaves the world without a listener that is gone.
    ~RunRecorder() { Detach(); }

    // Records every frame `world` runs from now on, to be written to `path`.
    void Attach(engine::World& world, const std::string& path);
    // Writes the recording (WriteRunOutput: "-" is standard output); says on standard error
    // what became of it. True
    // when nothing was asked for or it was written.
    bool Finish();

  private:
    void Detach();

    engine::World* world_ = nullptr;
    std::string path_;
    engine::InputRecorder recorder_;
};

}  // namespace app
