// dbgauges-demo: instrument readings in a database, shown and edited with
// data-aware gauges.
//
//   dbgauges-demo                         SQLite file in the user's data folder
//   dbgauges-demo --database FILE.db      another SQLite file
//   dbgauges-demo --database QPSQL://user:password@host:5432/dbname
//                                         any Qt SQL driver as DRIVER://...
//   dbgauges-demo --screenshot F.png      render offscreen, save F.png, exit
//   dbgauges-demo --size min|preferred|double
//                                         each gauge at that size, in rows
#include "tools/dbgauges-demo/DemoWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int SettleMs = 500;

void PrintUsage(std::FILE* out)
{
    std::fputs("Usage: dbgauges-demo [--database DB] [--size SIZE] [--screenshot FILE.png] [--help]\n"
               "\n"
               "A table of instrument readings (level, pressure, temperature, pump,\n"
               "valve) shown by data-aware gauges with a record navigator. Turning a\n"
               "dial or clicking a switch writes the record; moving to another record\n"
               "updates every gauge. The table is created on first use.\n"
               "\n"
               "Options:\n"
               "  --database DB          an SQLite file (default: readings.db in the user's\n"
               "                         data folder), or DRIVER://user:password@host:port/name\n"
               "                         for any Qt SQL driver (QPSQL, QMYSQL, QSQLITE, ...)\n"
               "  --size SIZE            each gauge at its minimum size (min), its preferred\n"
               "                         size or twice that (double), in rows\n"
               "  --screenshot FILE.png  render the form offscreen, save it and exit\n"
               "  --help                 show this text and exit\n",
               out);
}

// Opens the connection the argument names; false with a message otherwise.
bool Connect(const QString& target, const QString& name, QString& error)
{
    QString driver = QStringLiteral("QSQLITE");
    QString database = target;
    QUrl url;
    const int sep = target.indexOf(QLatin1String("://"));
    if (sep > 0) {
        url = QUrl(target);
        driver = target.left(sep).toUpper();
        database = url.path().mid(url.path().startsWith(QLatin1Char('/')) && driver != QLatin1String("QSQLITE") ? 1 : 0);
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        error = QStringLiteral("The Qt SQL driver %1 is not installed (available: %2)")
                    .arg(driver, QSqlDatabase::drivers().join(QStringLiteral(", ")));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setDatabaseName(database);
    if (sep > 0) {
        if (!url.host().isEmpty())
            db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        if (!url.userName().isEmpty())
            db.setUserName(url.userName());
        if (!url.password().isEmpty())
            db.setPassword(url.password());
    } else {
        QDir().mkpath(QFileInfo(database).absolutePath());
    }
    if (!db.open()) {
        error = QStringLiteral("Cannot open the database \"%1\": %2").arg(database, db.lastError().text());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string screenshot;
    std::string database;
    TFormSize size = TFormSize::Designed;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strcmp(argv[i], "--database") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "dbgauges-demo: %s needs an argument\n", argv[i]);
                return 2;
            }
            (std::strcmp(argv[i], "--screenshot") == 0 ? screenshot : database) = argv[i + 1];
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--size") == 0) {
            const char* name = i + 1 < argc ? argv[i + 1] : "";
            if (std::strcmp(name, "min") == 0)
                size = TFormSize::Minimum;
            else if (std::strcmp(name, "preferred") == 0)
                size = TFormSize::Preferred;
            else if (std::strcmp(name, "double") == 0)
                size = TFormSize::Double;
            else {
                std::fputs("dbgauges-demo: --size takes min, preferred or double\n", stderr);
                return 2;
            }
            ++i;
            continue;
        }
        std::fprintf(stderr, "dbgauges-demo: unknown option \"%s\"\n\n", argv[i]);
        PrintUsage(stderr);
        return 2;
    }
    if (!screenshot.empty())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dbgauges-demo"));
    QApplication::setStyle(QStringLiteral("Windows"));

    QString target = QString::fromLocal8Bit(database.c_str());
    if (target.isEmpty())
        target = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/readings.db");
    const QString connection = QStringLiteral("dbgauges-demo");
    int rc = 0;
    {
        QString error;
        if (!Connect(target, connection, error) || !CreateDemoTable(connection, error)) {
            std::fprintf(stderr, "dbgauges-demo: %s\n", qPrintable(error));
            rc = 1;
        } else {
            TDemoWindow window(connection, size);
            if (!window.Open(error)) {
                std::fprintf(stderr, "dbgauges-demo: cannot open the readings: %s\n", qPrintable(error));
                rc = 1;
            } else {
                window.show();
                if (screenshot.empty()) {
                    rc = app.exec();
                } else {
                    QTimer::singleShot(SettleMs, &window, [&window, &screenshot] {
                        const QImage image = window.grab().toImage();
                        const QString file = QString::fromLocal8Bit(screenshot.c_str());
                        if (image.isNull() || !image.save(file, "PNG")) {
                            std::fprintf(stderr, "dbgauges-demo: cannot write the screenshot to \"%s\"\n",
                                         screenshot.c_str());
                            QCoreApplication::exit(1);
                            return;
                        }
                        std::printf("dbgauges-demo: screenshot saved to %s (%d x %d)\n", screenshot.c_str(),
                                    image.width(), image.height());
                        QCoreApplication::exit(0);
                    });
                    rc = app.exec();
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rc;
}
