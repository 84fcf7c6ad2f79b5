#include "application.h"
#include "startup.h"
#include "vistrel.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    return runVistrel(application, [] { return std::make_unique<TVistrel>(); });
}
