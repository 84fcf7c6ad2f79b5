#pragma once

#include <QString>
#include <QStringList>

// Fills a stored message pattern: each "%s", "%d" or "%p" takes the next argument in turn,
// "%%" stands for one percent sign. Arguments are already formatted as text.
QString formatMessage(const char* utf8Pattern, const QStringList& args);
