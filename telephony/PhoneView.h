#pragma once

#include <QString>

// What the phone shows and asks through the main window. Every call comes on the GUI thread.
class PhoneView
{
public:
    virtual void SetRegistrationStatus(const QString& text) = 0; // line 1028
    virtual void SetCallStatus(const QString& text) = 0;         // line 1029
    virtual void SetCallTimerText(const QString& text) = 0;      // label 1030
    // On hold the "On Hold" label takes the registration line's place; off hold it gives it back.
    virtual void ShowOnHold(bool onHold) = 0;

    [[nodiscard]] virtual QString NumberText() const = 0;
    virtual void SetNumberText(const QString& text) = 0;
    virtual void FocusNumberBox() = 0;

    virtual void ShowMessage(const QString& text) = 0;
    [[nodiscard]] virtual bool AskYesNo(const QString& text) = 0;

    // One sound at a time, asynchronous; a new sound ends the one playing.
    virtual void PlaySound(const QString& fileName, bool loop) = 0;
    virtual void StopSound() = 0;

protected:
    PhoneView() = default;
    ~PhoneView() = default;
    PhoneView(const PhoneView&) = default;
    PhoneView& operator=(const PhoneView&) = default;
};
