#include "startup.h"

#include "application.h"
#include "failuredisplay.h"
#include "formatmodules.h"

int runVistrel(TApplication& application, const MainFormFactory& makeMainForm)
{
    try {
        const JpegFormatModule jpeg;
        const PngFormatModule png;
        application.setTitle(QStringLiteral("Vistrel 2000"));
        try {
            application.createMainForm(makeMainForm);
            application.run();
        } catch (...) {
            application.destroyMainForm();
            throw;
        }
        application.destroyMainForm();
        return 0;
    } catch (...) {
        FailureDisplay::instance().showLastResort(std::current_exception());
        return 1;
    }
}
