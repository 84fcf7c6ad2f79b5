#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

// The application object: its title (the caption of the failure display), the icon MAINICON,
// the main form it owns, and the event loop, every step of which runs under the failure display.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void setTitle(const QString& title);
    QString title() const;

    // Makes the main form, the window whose closing ends the event loop. If making it fails,
    // there is no main form and the failure goes on to the caller.
    QWidget& createMainForm(const std::function<std::unique_ptr<QWidget>()>& make);
    QWidget* mainForm() const { return mainForm_.get(); }

    // Shows the main form as the start-up show command asks (Windows only: maximised or
    // minimised) and processes events until the main form is closed.
    int run();
    // Destroys the main form with everything it owns.
    void destroyMainForm();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<QWidget> mainForm_;
};
