#pragma once
#include <QByteArray>
#include <QSerialPort>
#include <QString>

namespace shell {

// The telephone modem on one of the serial ports COM1 to COM4, used by the
// dialer for one call at a time: open, dial, hang up after the user has picked
// up the telephone, close. Only writes: nothing is ever read from the modem.
//
// COM1..COM4 are /dev/ttyS0../dev/ttyS3. The environment variable
// VELMORA_DIALER_DEVICE, when set and not empty, names the device instead; a
// "%1" in it becomes the port index 0..3 (for instance "/dev/ttyUSB%1"), and
// without one every port opens that same device (a test's pseudo-terminal).
//
// QSerialPort gives the device its default line settings (9600 baud, 8 data
// bits, no parity, one stop bit, no flow control, raw mode) when it opens;
// nothing here changes them.
class Modem
{
public:
    static constexpr int portCount = 4;
    static constexpr const char *deviceVariable = "VELMORA_DIALER_DEVICE";
    // How long a command may take to leave the computer before the write
    // counts as failed.
    static constexpr int writeTimeoutMs = 3000;

    // "COM1".."COM4" for ports 0..3, as the user knows them.
    static QString deviceName(int port);
    // The device file of port 0..3 on this system.
    static QString devicePath(int port);

    // The characters of a stored phone text that a dial string may hold:
    // ASCII digits, blanks and * # , + W P w p (full-width forms count as
    // their ASCII twins), without leading and trailing blanks. Everything
    // else (separators such as - ( ) . / and any letter or ; that a modem
    // would take as a command) is dropped.
    static QString dialingDigits(const QString &number);
    // "ATDT" + dialingDigits(number) + CR LF.
    static QByteArray dialCommand(const QString &number);
    static inline const QByteArray hangUpCommand = QByteArrayLiteral("ATH\r\n");

    // Port 0..3 (std::out_of_range otherwise). Nothing is opened yet.
    explicit Modem(int port);
    ~Modem();
    Modem(const Modem &) = delete;
    Modem &operator=(const Modem &) = delete;

    int port() const { return port_; }
    bool isOpen() const { return serial_.isOpen(); }

    // Opens the device for writing, for this program alone (a second opener,
    // in this or another process, fails). Returns an empty text, or
    // "Unable to open " + deviceName when the device is absent or in use.
    QString open();
    // Writes dialCommand(number). Returns an empty text, or "无法拨号." when
    // the port is not open or the command could not be written in time.
    QString dial(const QString &number);
    // Writes hangUpCommand; false when it could not be written.
    bool hangUp();
    // Closes the device; harmless when it is not open.
    void close();

private:
    bool write(const QByteArray &bytes);

    int port_;
    QSerialPort serial_;
};

} // namespace shell
