/*
 * Walks the pattern once, copying text and replacing placeholders from a single forward iterator
 * over the arguments. Surplus arguments are ignored, and a lone or unknown "%" is copied through.
 */
#include "platform/format.h"

QString formatMessage(const char* utf8Pattern, const QStringList& args)
{
    const QString pattern = QString::fromUtf8(utf8Pattern);
    QString result;
    result.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar kind = pattern[i + 1];
            if (kind == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if (kind == u's' || kind == u'd' || kind == u'p') {
                // With the arguments used up, the placeholder still disappears and adds nothing.
                if (next != args.end())
                    result += *next++;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
