// A time zone for the length of a test, the process's own given back after.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class Fuseau {
public:
    explicit Fuseau(const char* tz) : avant_(qgetenv("TZ")) {
        qputenv("TZ", tz);
        ::tzset();
    }
    ~Fuseau() {
        qputenv("TZ", avant_);
        ::tzset();
    }
    Fuseau(const Fuseau&) = delete;
    Fuseau& operator=(const Fuseau&) = delete;

private:
    QByteArray avant_;
};
