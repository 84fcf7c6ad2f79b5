#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class TApplication;

using MainFormFactory = std::function<std::unique_ptr<QWidget>()>;

// The main sequence: registers the image formats, sets the title "Vistrel 2000", makes the main
// window, runs the event loop until it is closed, destroys it and removes the formats again in
// reverse order. Answers the exit code: 0, or 1 after a failure before the event loop ran,
// which the last-resort failure box has shown.
int runVistrel(TApplication& application, const MainFormFactory& makeMainForm);
