/*
 * Checks the conversion of text to int and of int to decimal text, table by table. Qt Test runs
 * each _data slot first and then calls the slot of the same name without the suffix once per row.
 * Parsing is checked on accepted and rejected spellings, where failureOf() turns a raised failure
 * into a value to inspect. Formatting is checked against a fixed text, which is then parsed back.
 */
#include "platform/integertext.h"
#include "tests/expectfailure.h"

#include <QTest>

#include <climits>

class TestIntegerText : public QObject {
    Q_OBJECT

private slots:
    // Rejected rows hold 0 in the value column as a filler; toInt() compares that column only for
    // accepted rows.
    void toInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "160" << true << 160;
        QTest::newRow("leading spaces") << "  12" << true << 12;
        QTest::newRow("plus sign") << "+5" << true << 5;
        QTest::newRow("minus sign") << "-1" << true << -1;
        QTest::newRow("minus zero") << "-0" << true << 0;
        QTest::newRow("any number of leading zeros, decimal") << "00000000012" << true << 12;
        QTest::newRow("dollar hex") << "$10" << true << 16;
        QTest::newRow("x hex") << "x10" << true << 16;
        QTest::newRow("X hex") << "X10" << true << 16;
        QTest::newRow("0x hex") << "0x1f" << true << 31;
        QTest::newRow("0X hex, mixed case digits") << "0X1fA" << true << 0x1fa;
        QTest::newRow("signed hex") << "-$10" << true << -16;
        QTest::newRow("space before hex") << " $ff" << true << 255;
        // The limit is on the value, not the digit count: these nine digits give 1, while
        // $100000000, also nine digits, needs 33 bits and is rejected.
        QTest::newRow("hex with leading zeros past 32 bits") << "$000000001" << true << 1;
        QTest::newRow("largest") << "2147483647" << true << INT_MAX;
        QTest::newRow("smallest") << "-2147483648" << true << INT_MIN;
        // Hex digits give a 32-bit pattern, so 4294967295 reads as -1. Decimal has no such leeway:
        // 2147483648 is rejected, though $80000000 is the same number.
        QTest::newRow("hex all ones is -1") << "$FFFFFFFF" << true << -1;
        QTest::newRow("hex top bit") << "$80000000" << true << INT_MIN;
        // Negation is modulo 2^32: 2^32 - 2^31 is 2^31 again, the pattern of INT_MIN.
        QTest::newRow("negated hex top bit wraps") << "-$80000000" << true << INT_MIN;
        QTest::newRow("negated hex all ones") << "-$FFFFFFFF" << true << 1;

        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("only spaces") << "   " << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("two signs") << "+-5" << false << 0;
        QTest::newRow("space after the sign") << "- 5" << false << 0;
        QTest::newRow("prefix alone") << "$" << false << 0;
        QTest::newRow("0x alone") << "0x" << false << 0;
        QTest::newRow("trailing space") << "12 " << false << 0;
        QTest::newRow("inner space") << "1 2" << false << 0;
        QTest::newRow("leading tab") << "\t12" << false << 0;
        QTest::newRow("hex digit in decimal") << "12a" << false << 0;
        QTest::newRow("one past the largest") << "2147483648" << false << 0;
        QTest::newRow("one below the smallest") << "-2147483649" << false << 0;
        QTest::newRow("far too many digits") << "99999999999999999999999" << false << 0;
        QTest::newRow("hex past 32 bits") << "$100000000" << false << 0;
        QTest::newRow("hex sign after the prefix") << "$-10" << false << 0;
        // U+0663 is a digit to Unicode, so a parser built on QChar::isDigit() would fail this row.
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("1\u0663") << false << 0;
        QTest::newRow("full-width digit") << QString::fromUtf8("\uff11") << false << 0;
        QTest::newRow("letter with umlaut") << QString::fromUtf8("ä") << false << 0;
    }

    void toInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        int result = 0;
        const std::optional<RaisedFailure> failure = failureOf([&] { result = IntegerText::toInt(text); });
        if (accepted) {
            QVERIFY2(!failure, qPrintable(failure ? failure->message : QString()));
            QCOMPARE(result, value);
        } else {
            QVERIFY2(failure, qPrintable(QString("accepted as %1").arg(result)));
            QCOMPARE(failure->className, QString("EConvertError"));
            // The message quotes the input unchanged, so the row "12 " expects its trailing space
            // inside the quotes.
            QCOMPARE(failure->message, QString::fromUtf8("'%1' ist kein gültiger Integerwert").arg(text));
        }
    }

    void decimal_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("positive") << 1000 << "1000";
        QTest::newRow("negative") << -178 << "-178";
        QTest::newRow("largest") << INT_MAX << "2147483647";
        QTest::newRow("smallest") << INT_MIN << "-2147483648";
    }

    void decimal()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(IntegerText::decimal(value), text);
        // The way back matters most for INT_MIN, whose magnitude 2147483648 does not fit in an
        // int.
        QCOMPARE(IntegerText::toInt(text), value);
    }
};

QTEST_APPLESS_MAIN(TestIntegerText)
#include "test_integertext.moc"
