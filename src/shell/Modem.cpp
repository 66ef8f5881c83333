/*
 * Drives a modem by sending short AT commands over a write-only serial port. A stored phone text
 * is filtered down to dialable characters, wrapped in a dial command and passed to write(), which
 * hangUp() uses as well. Commands go out only between open() and close(); otherwise write()
 * reports failure without touching the port.
 */
#include "shell/Modem.h"

#include <stdexcept>

namespace shell {

namespace {

    void checkPort(int port)
    {
        if (port < 0 || port >= Modem::portCount)
            throw std::out_of_range("Modem: port must be 0 to 3");
    }

    // Chinese input methods often type full-width digits and signs; they mean
    // the same number.
    QChar toHalfWidth(QChar c)
    {
        const char16_t u = c.unicode();
        // The full-width forms U+FF01 to U+FF5E lie exactly 0xFEE0 above ASCII 0x21 to 0x7E:
        // U+FF15 becomes 0x35, the digit 5. The ideographic space lies outside that block and is
        // handled separately below.
        if (u >= 0xFF01 && u <= 0xFF5E)
            return QChar(char16_t(u - 0xFEE0));
        if (u == 0x3000)
            return QChar(u' ');
        return c;
    }

    bool isDialingCharacter(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return true;
        switch (u) {
        case u' ':
        case u'*':
        case u'#':
        case u',':
        case u'+':
        case u'W':
        case u'P':
        case u'w':
        case u'p':
            return true;
        default:
            return false;
        }
    }

} // namespace

QString Modem::deviceName(int port)
{
    checkPort(port);
    return QStringLiteral("COM%1").arg(port + 1);
}

QString Modem::devicePath(int port)
{
    checkPort(port);
    const QString configured = qEnvironmentVariable(deviceVariable);
    if (configured.isEmpty())
        return QStringLiteral("/dev/ttyS%1").arg(port);
    // Only a text with the placeholder goes through arg(), since Qt warns when there is nothing to
    // replace.
    if (configured.contains(QStringLiteral("%1")))
        return configured.arg(port);
    return configured;
}

QString Modem::dialingDigits(const QString &number)
{
    QString digits;
    digits.reserve(number.size());
    for (QChar c : number) {
        c = toHalfWidth(c);
        if (isDialingCharacter(c))
            digits.append(c);
    }
    // Trimming comes after the filter because dropped characters can expose blanks: "- 123" is
    // first reduced to " 123".
    return digits.trimmed();
}

QByteArray Modem::dialCommand(const QString &number)
{
    // Only ASCII characters pass the filter, so toLatin1 loses nothing. A number with no dialable
    // character gives a bare "ATDT" and line end.
    return QByteArrayLiteral("ATDT") + dialingDigits(number).toLatin1() + QByteArrayLiteral("\r\n");
}

Modem::Modem(int port)
    : port_(port)
{
    checkPort(port);
}

Modem::~Modem()
{
    close();
}

QString Modem::open()
{
    // Closing first lets open() be called again, and devicePath is then evaluated afresh.
    close();
    serial_.setPortName(devicePath(port_));
    if (!serial_.open(QIODevice::WriteOnly))
        return QStringLiteral("Unable to open ") + deviceName(port_);
    return {};
}

QString Modem::dial(const QString &number)
{
    if (!write(dialCommand(number)))
        return QStringLiteral("无法拨号.");
    return {};
}

bool Modem::hangUp()
{
    return write(hangUpCommand);
}

void Modem::close()
{
    if (serial_.isOpen())
        serial_.close();
}

bool Modem::write(const QByteArray &bytes)
{
    if (!serial_.isOpen())
        return false;
    bool written = serial_.write(bytes) == bytes.size();
    // QSerialPort buffers; without an event loop the bytes leave only here.
    while (written && serial_.bytesToWrite() > 0)
        written = serial_.waitForBytesWritten(writeTimeoutMs);
    // Half a command must not reach the modem in front of the next one.
    if (!written)
        serial_.clear(QSerialPort::Output);
    return written;
}

} // namespace shell
