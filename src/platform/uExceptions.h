// The program's exception classes: one base carrying a message text, and the kinds other code tells apart.
#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every failure the program raises; the message is user-visible text (often Russian, sometimes mini-HTML).
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// A text that cannot be turned into a number or a date.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EFileError : public Exception
{
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// An operation of a base class that a descendant must supply.
class EAbstractError : public Exception
{
public:
    using Exception::Exception;
};

// A database statement that failed.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

// A damaged archive, package or other structured input.
class EFormatError : public Exception
{
public:
    using Exception::Exception;
};
