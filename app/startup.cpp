/*
 * Runs the main window between setup and teardown, and turns an escaping exception into a failure
 * box and exit code 1.
 */
#include "app/startup.h"

#include "kinds/standardformats.h"
#include "platform/application.h"
#include "platform/failuredisplay.h"
#include "resources/systemtext.h"

int runVistrel(TApplication& application, const MainFormFactory& makeMainForm)
{
    try {
        // Declared outside the inner try, so that the formats outlive the main window on both
        // paths.
        const StandardFormats formats;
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
