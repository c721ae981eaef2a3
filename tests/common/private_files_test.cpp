// Files of the program are the user's alone: made so from the start, and corrected for
// files earlier versions left readable by others.

#include "common/private_files.h"
#include "common/app_paths.h"
#include "common/settings_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class PrivateFilesTest : public TempHomeTest {};

TEST_F(PrivateFilesTest, NewFilesAndFoldersAreTheUsersAlone) {
    CreatePrivateFilesFromNowOn();
    ASSERT_TRUE(WriteRegString("ClubLink", "123"));  // creates the settings file and folder
    EXPECT_EQ(ModeOf(SettingsFilePath()), 0600u);
    EXPECT_EQ(ModeOf(QFileInfo(SettingsFilePath()).absolutePath()), 0700u);
    QDir().mkpath(GetAppDataDir());
    QSaveFile queue(GetAppDataDir() + "history.dat");
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
    queue.write("x");
    ASSERT_TRUE(queue.commit());
    EXPECT_EQ(ModeOf(GetAppDataDir() + "history.dat"), 0600u);
    EXPECT_EQ(ModeOf(GetAppDataDir()), 0700u);
}

TEST_F(PrivateFilesTest, FilesOfEarlierVersionsAreMadePrivateAndLinksLeftAlone) {
    umask(022);  // as an earlier version ran
    ASSERT_TRUE(WriteRegString("Token", "sz:secret"));
    const QString data = GetAppDataDir();
    QDir().mkpath(data + "Files");
    for (const QString& file : {data + "history.dat", data + "Files/0.jpg", data + "log.txt"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                         QFile::ReadOther);
    }
    const QString outside = home.Path() + "/shared.txt";
    QFile(outside).open(QIODevice::WriteOnly);
    chmod(QFile::encodeName(outside).constData(), 0644);
    QFile::link(outside, data + "link.txt");
    ASSERT_EQ(ModeOf(SettingsFilePath()), 0644u);

    EXPECT_GE(MakeExistingFilesPrivate(), 6);
    EXPECT_EQ(ModeOf(SettingsFilePath()), 0600u);
    EXPECT_EQ(ModeOf(QFileInfo(SettingsFilePath()).absolutePath()), 0700u);
    for (const QString& file : {data + "history.dat", data + "Files/0.jpg", data + "log.txt"})
        EXPECT_EQ(ModeOf(file), 0600u) << file.toStdString();
    EXPECT_EQ(ModeOf(data + "Files"), 0700u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(outside), 0644u);         // a link is not followed out of the folder
    EXPECT_EQ(MakeExistingFilesPrivate(), 0);  // nothing left to change
}

}  // namespace
