#pragma once
// Exceptions of the program. Each names the failing area and carries a
// message for the user; handlers at user-action level show it.

#include <QString>

#include <exception>
#include <string>

namespace bvx {

class Error : public std::exception {
public:
    explicit Error(QString message) : fMessage(std::move(message)), fUtf8(fMessage.toStdString()) {}
    const QString &Message() const noexcept { return fMessage; }
    const char *what() const noexcept override { return fUtf8.c_str(); }

private:
    QString fMessage;
    std::string fUtf8;
};

#define BVX_DECLARE_ERROR(Name, Base)                                                              \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

BVX_DECLARE_ERROR(EQozXMLError, Error)
BVX_DECLARE_ERROR(EQozPassError, Error)
BVX_DECLARE_ERROR(EQozDataError, Error)
BVX_DECLARE_ERROR(EQozFileError, Error)
BVX_DECLARE_ERROR(EQozClbError, Error)
BVX_DECLARE_ERROR(EQozSQLOutdated, Error)
BVX_DECLARE_ERROR(EQozSQLUpdateNeeded, Error)
BVX_DECLARE_ERROR(EQozSQLCreateNeeded, Error)
// Plain failures of conversions and argument checks.
BVX_DECLARE_ERROR(EConvertError, Error)
BVX_DECLARE_ERROR(ERangeError, Error)
BVX_DECLARE_ERROR(EArgumentError, Error)

#undef BVX_DECLARE_ERROR

} // namespace bvx
