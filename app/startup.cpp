#include "startup.h"

#include "application.h"
#include "failuredisplay.h"
#include "formatmodules.h"
#include "systemtext.h"
#include "xyzmodule.h"

int runVistrel(TApplication& application, const MainFormFactory& makeMainForm)
{
    try {
        const FormatModule jpeg = jpegFormatModule();
        const FormatModule png = pngFormatModule();
        const FormatModule xyz = xyzFormatModule();
        application.setTitle(QString::fromUtf8(SystemText::ApplicationTitle));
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
