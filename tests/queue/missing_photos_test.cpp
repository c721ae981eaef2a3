// Which photo files of the queue's posts are gone, and which posts' rows say so.

#include "queue/missing_photos.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Takes the search for missing photos through its steps: PhotoFilesStillNeeded collects paths from
// the posts, AbsentFiles checks them on disk, and MissingPhotosOf picks out the absent ones that
// concern a single post. The first test drives these steps by hand over a table of posts. The
// second puts a post in a real queue and lets MissingPhotoWatch do the looking, which reports the
// end of a look by a signal.
class MissingPhotosTest : public TempHomeTest {
protected:
    // The bytes are no image: the looking depends on the file being there, not on what it holds.
    QString File(const QString& name) {
        const QString path = home.Path() + "/" + name;
        WriteFileBytes(path, "not really a picture");
        return path;
    }
    QString Gone(const QString& name) const { return home.Path() + "/" + name; }
};

TEST_F(MissingPhotosTest, OnlyPhotosAPostStillNeedsAreLookedForAndFlagged) {
    const QString kept = File("kept.jpg");
    const QString gone = Gone("gone.jpg");
    const QString otherGone = Gone("other.png");
    // This path does exist, so a bare existence check would let it pass as a photo.
    QDir(home.Path()).mkdir("folder.jpg");
    const QString folder = home.Path() + "/folder.jpg";
    struct Case {
        const char* what;
        TPostState state;
        TVKAttachesArr attachments;
        // Keyed by the attachment's position: key 0 covers the first photo only, so in the edit
        // case the second one is still flagged.
        QMap<int, QString> photoIds;
        QStringList flagged;
    };
    const TVKAttaches audio{"audio", "", "audio1_2", "Песня"};
    const TVKAttaches onlyOnVK{"photo", "", "photo-1_5", ""};
    const Case cases[] = {
        {"waiting, its file there", TPostState::Pending, {{"photo", kept, "", ""}}, {}, {}},
        {"waiting, a file gone among others",
         TPostState::Pending,
         {{"photo", kept, "", ""}, {"photo", gone, "", ""}, {"photo", otherGone, "", ""}},
         {},
         {gone, otherGone}},
        {"refused: it still needs the file",
         TPostState::Failed,
         {{"photo", gone, "", ""}},
         {},
         {gone}},
        {"published: the file is needed no more",
         TPostState::Published,
         {{"photo", gone, "", ""}},
         {},
         {}},
        {"already uploaded: VK has the photo",
         TPostState::Pending,
         {{"photo", gone, "", ""}},
         {{0, "photo-1_7"}},
         {}},
        {"VK holds it, an edit's new photo is gone",
         TPostState::Postponed,
         {{"photo", kept, "", ""}, {"photo", gone, "", ""}},
         {{0, "photo-1_8"}},
         {gone}},
        {"a folder is no photo", TPostState::Pending, {{"photo", folder, "", ""}}, {}, {folder}},
        {"audio and a photo only VK has need no file",
         TPostState::Pending,
         {audio, onlyOnVK},
         {},
         {}},
    };
    QList<TMyVKItems> posts;
    for (const Case& c : cases) {
        TMyVKItems item;
        item.ClubID = "1";
        item.State = c.state;
        item.UserAttach = c.attachments;
        item.PhotoIds = c.photoIds;
        posts << item;
    }
    // Paths come in the order they are first needed: three from the first two posts, then the
    // folder from the seventh.
    const QStringList needed = PhotoFilesStillNeeded(posts);
    // Each file once, whichever posts share it.
    EXPECT_EQ(needed, QStringList({kept, gone, otherGone, folder}));
    const QSet<QString> absent = AbsentFiles(needed);
    EXPECT_EQ(absent, QSet<QString>({gone, otherGone, folder}));
    // The absent set is common to all posts and holds gone.jpg even for the published and uploaded
    // ones. Their empty results show that MissingPhotosOf weighs the need itself and does not just
    // match paths.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(MissingPhotosOf(posts[i], absent), cases[i].flagged) << cases[i].what;
}

TEST_F(MissingPhotosTest, TheWatchLooksAgainWhenAsked) {
    TOptions options;
    TMyPostHistory queue(options);
    const QString photo = File("photo.jpg");
    TMyVKItems item;
    item.ClubID = "1";
    item.UserAttach = {{"photo", photo, "", ""}};
    queue.AddHistoryItem(item);
    MissingPhotoWatch watch(queue);
    QSignalSpy checked(&watch, &MissingPhotoWatch::checked);
    watch.CheckNow();
    // wait() runs the event loop and succeeds only on a signal arriving meanwhile. The file must
    // stay until this first look is over.
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_TRUE(watch.Absent().isEmpty());
    QFile::remove(photo);
    // The spy already holds one signal, so the loop below needs at least a second, and
    // IsChecking() keeps it waiting until the last look asked for has ended.
    watch.CheckNow();
    watch.CheckNow();  // asked again while looking: one more look follows
    while (watch.IsChecking() || checked.size() < 2) ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(watch.Absent(), QSet<QString>({photo}));
    EXPECT_EQ(MissingPhotosOf(queue.Item(0), watch.Absent()), QStringList{photo});
}

}  // namespace
