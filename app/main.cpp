#include "app/startup.h"
#include "app/vistrel.h"
#include "platform/application.h"

#include <algorithm>

int main(int argc, char* argv[])
{
    // The program takes no arguments: none reaches Qt either.
    int programNameOnly = std::min(argc, 1);
    TApplication application(programNameOnly, argv);
    return runVistrel(application, [] { return std::make_unique<TVistrel>(); });
}
