#pragma once

#include <QString>

// What the other windows ask of the phone: the login window registers accounts, the
// phonebook and recent-calls windows place calls. The main window implements it.
class PhoneControl
{
public:
    // Returns the library's call number, or 0 when no call was attempted (not registered).
    virtual int PlaceCall(const QString& number) = 0;

    // Registers the account of userinfo.txt when that file opens; true when a request was made.
    virtual bool RegisterTextFileAccount() = 0;

    // Registers the given account and shows that registration is under way; true when a
    // request was made.
    virtual bool RegisterAccount(const QString& userName, const QString& password,
                                 const QString& server) = 0;

protected:
    PhoneControl() = default;
    ~PhoneControl() = default;
    PhoneControl(const PhoneControl&) = default;
    PhoneControl& operator=(const PhoneControl&) = default;
};
