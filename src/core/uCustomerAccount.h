// The account requests of the login, registration and password recovery windows ("customer_login",
// "customer_register", "customer_forgotten") and what their answers mean; the windows only show the outcome.
#pragma once

#include "core/uHttpRequest.h"

#include <QString>
#include <functional>

// The texts a registration sends; rows the installation does not ask for stay empty.
struct TRegisterFields {
    QString Name;
    QString City;
    QString Phone;
    QString Company;
    QString Inn;
    QString Email;
    QString Password;
};

// An e-mail address the account windows send: one address (the program's e-mail check) and nothing else around it,
// no blanks, quotes, brackets or list separators.
bool IsAccountEmail(const QString &Text);

// How an account request ended.
struct TAccountResult {
    enum TKind {
        Failed, // Text: the server's error, or "Ошибка соединения с сервером. " with why the connection failed
        Done,    // the customer was stored and made current (login, registration), or the server's text (recovery)
        Nothing, // an answer without what the request asks for: nothing shown, nothing changed
    };
    TKind Kind = Nothing;
    QString Text;
};
using TAccountEvent = std::function<void(const TAccountResult &Result)>;

// Each sends its task on a request thread (passwords are sent, never logged) and calls OnDone on the main thread
// after storing what the answer gave. The thread frees itself; an owner that may close first keeps it as a
// TRequestThreadRef and cancels it (OnDone is then never called).
// "customer_login" with "dev_id", "auth_mode", "email", "password" (10 s); the customer with its addresses and
// contracts.
THTTPRequestThread *StartCustomerLogin(const QString &Email, const QString &Password, TAccountEvent OnDone);
// "customer_register" with "dev_id", "auth_mode", "name", "city", "phone", "company", "inn", "email", "password".
THTTPRequestThread *StartCustomerRegister(const TRegisterFields &Fields, TAccountEvent OnDone);
// "customer_forgotten" with "dev_id", "auth_mode", "email" (10 s); Done carries the server's "success_msg".
THTTPRequestThread *StartCustomerForgotten(const QString &Email, TAccountEvent OnDone);

// The outcome of a finished account request (the answer handling of the three above).
TAccountResult ReadAccountAnswer(const QString &Task, int ResultCode, const QString &ResponseText,
                                 const THTTPFailureInfo &Failure = {});
