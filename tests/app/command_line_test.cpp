// How quorvel's arguments are taken: its own options, Qt's options (handed to
// Qt), files (never handed to Qt), unknown options.

#include <QtTest>

#include "app/command_line.h"

using app::CommandLineAction;

// Lets the enum be a column of test data and be read by QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(app::CommandLineAction)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void arguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("existingFiles");
    QTest::addColumn<CommandLineAction>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("forQt");
    QTest::addColumn<QString>("unknown");
    const QStringList none;
    QTest::newRow("nothing") << QStringList{} << none << CommandLineAction::OpenWindow << none << none << QString();
    QTest::newRow("one file") << QStringList{"a.pdf"} << none << CommandLineAction::OpenWindow
                              << QStringList{"a.pdf"} << none << QString();
    QTest::newRow("several files, in order") << QStringList{"b.txt", "a.pdf", "c"} << none
                                             << CommandLineAction::OpenWindow << QStringList{"b.txt", "a.pdf", "c"}
                                             << none << QString();
    // The "--" itself is dropped and does not show up among the files.
    QTest::newRow("names after -- are files") << QStringList{"--", "-reverse", "--help", "-style"} << none
                                              << CommandLineAction::OpenWindow
                                              << QStringList{"-reverse", "--help", "-style"} << none << QString();
    // An existing file wins over an option of the same name, so the argument is opened and not
    // handed to Qt.
    QTest::newRow("an existing file named like Qt's option")
        << QStringList{"-reverse"} << QStringList{"-reverse"} << CommandLineAction::OpenWindow
        << QStringList{"-reverse"} << none << QString();
    // Here "fusion" exists as a file, yet it goes to Qt: as the value of -style it is taken
    // together with the option and not looked up as a name. Values are accepted both as the next
    // argument and after '='.
    QTest::newRow("Qt's options go to Qt, with their values")
        << QStringList{"-reverse", "-style", "fusion", "--platform", "offscreen", "-stylesheet=a.qss", "x.txt"}
        << QStringList{"fusion"} << CommandLineAction::OpenWindow << QStringList{"x.txt"}
        << QStringList{"-reverse", "-style", "fusion", "--platform", "offscreen", "-stylesheet=a.qss"} << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << none << CommandLineAction::UnknownOption << none
                                    << none << QString("--bogus");
    // The first unknown option is the one reported, and it outweighs --help. The file named before
    // it is still listed.
    QTest::newRow("unknown option beside a file and help")
        << QStringList{"a.txt", "-x", "--help", "--nope"} << none << CommandLineAction::UnknownOption
        << QStringList{"a.txt"} << none << QString("-x");
    QTest::newRow("a flag of Qt's given a value is unknown")
        << QStringList{"-reverse=yes"} << none << CommandLineAction::UnknownOption << none << none
        << QString("-reverse=yes");
    QTest::newRow("a lone dash is a name") << QStringList{"-"} << none << CommandLineAction::OpenWindow
                                           << QStringList{"-"} << none << QString();
    QTest::newRow("help") << QStringList{"-h"} << none << CommandLineAction::ShowHelp << none << none << QString();
    QTest::newRow("version") << QStringList{"--version"} << none << CommandLineAction::ShowVersion << none << none
                             << QString();
    // The debug switch does not decide the action, even when it comes first.
    QTest::newRow("check with a debug switch")
        << QStringList{"--debug", "--check-services"} << none << CommandLineAction::CheckServices << none << none
        << QString();
    QTest::newRow("options end at --") << QStringList{"--", "--check-services"} << none
                                       << CommandLineAction::OpenWindow << QStringList{"--check-services"} << none
                                       << QString();
  }

  // The parser expects the program's name in first place, as in argv, so it is put in front.
  // Whether a file exists is asked through the function passed in, so the test needs no files on
  // disk.
  void arguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, existingFiles);
    QFETCH(CommandLineAction, action);
    QFETCH(QStringList, files);
    QFETCH(QStringList, forQt);
    QFETCH(QString, unknown);
    arguments.prepend(QStringLiteral("/usr/bin/quorvel"));
    const app::CommandLine line =
        app::ParseCommandLine(arguments, [&](const QString& name) { return existingFiles.contains(name); });
    QCOMPARE(line.action, action);
    QCOMPARE(line.files, files);
    QCOMPARE(line.unknownOption, unknown);
    // `qtArguments` holds positions in the full list, program name included, so they are turned
    // back into strings to compare. In the row with Qt's options they are 0 to 6, and x.txt at 7
    // stays out.
    QStringList givenToQt;
    for (const int index : line.qtArguments) givenToQt.append(arguments[index]);
    QCOMPARE(givenToQt, QStringList{"/usr/bin/quorvel"} + forQt);
  }

  // "translate" in first place hands everything after it to the batch
  // command, Qt's option names and "--help" included; elsewhere it is a name.
  void translateCommand() {
    const auto noFiles = [](const QString&) { return false; };
    const app::CommandLine line =
        app::ParseCommandLine({"quorvel", "translate", "a.pdf", "--to", "zh", "-style", "--help"}, noFiles);
    QCOMPARE(line.action, CommandLineAction::Translate);
    QCOMPARE(line.translateArguments, (QStringList{"a.pdf", "--to", "zh", "-style", "--help"}));
    // Just the program's name is left for Qt, although -style stands among the arguments.
    QCOMPARE(line.qtArguments, QList<int>{0});
    // With nothing after it, the word is still the command and not a file name.
    QCOMPARE(app::ParseCommandLine({"quorvel", "translate"}, noFiles).action, CommandLineAction::Translate);
    // After "--" the same word is a file, even as the first name given.
    const app::CommandLine asFile = app::ParseCommandLine({"quorvel", "--", "translate"}, noFiles);
    QCOMPARE(asFile.action, CommandLineAction::OpenWindow);
    QCOMPARE(asFile.files, QStringList{"translate"});
    const app::CommandLine second = app::ParseCommandLine({"quorvel", "a.pdf", "translate"}, noFiles);
    QCOMPARE(second.action, CommandLineAction::OpenWindow);
    QCOMPARE(second.files, (QStringList{"a.pdf", "translate"}));
  }

  // `debug` is reported beside the action, so a caller reads the two separately.
  void debugSwitch() {
    const auto noFiles = [](const QString&) { return false; };
    QVERIFY(app::ParseCommandLine({"quorvel", "--check-services", "--debug"}, noFiles).debug);
    QVERIFY(!app::ParseCommandLine({"quorvel", "--check-services"}, noFiles).debug);
  }

  // Looks for fragments, so the wording around them may change. The second message must give the
  // number of files, 2 for the two names passed in, as well as the names themselves.
  void messagesNameWhatTheyAreAbout() {
    QVERIFY(app::UnknownOptionText(QStringLiteral("--bogus")).contains(QStringLiteral("未知的选项“--bogus”")));
    const QString notOpened = app::FilesNotOpenedText({QStringLiteral("b.txt"), QStringLiteral("c.pdf")});
    QVERIFY2(notOpened.contains(QStringLiteral("2 个没有打开")), qPrintable(notOpened));
    QVERIFY2(notOpened.contains(QStringLiteral("b.txt")) && notOpened.contains(QStringLiteral("c.pdf")),
             qPrintable(notOpened));
  }
};

// Parsing needs no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
