#pragma once

#include "plan/minute_lookups.h"

#include "common/community_text.h"
#include "queue/post_records.h"
#include "ui/editor/editor_logic.h"

#include <QDialog>
#include <QTime>

class QCheckBox;
class QLabel;
class QMimeData;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
class QPushButton;
class TFieldTyping;
class TVKClient;
struct TOptions;
struct TCommunityCheck;
class QKeyEvent;

// The dialog in which one post is written or changed. On "Запланировать запись" it checks
// the input, turns the community text into an id, copies photos when the options say so,
// and closes with the post written (Post()); it never changes the queue and applies no rule
// of a post's publication state: the caller puts the post into the queue (StoreEditorPost).
// It reads the queue only for the community's free slots and a post already at its minute.
class TFormEditor : public QDialog {
    Q_OBJECT
public:
    TFormEditor(TMinuteLookups minutes, const TOptions& options, TVKClient& client,
                QWidget* parent = nullptr);
    ~TFormEditor() override;

    // Shows a queued post for editing.
    void EditPost(const TMyVKItems& item);
    // Starts a new post with the contents of `item` (Ctrl+D): nothing is queued until OK.
    void StartAsCopyOf(const TMyVKItems& item);
    // Ticks "От имени сообщества" (and lets the signature be chosen only with it).
    void SetFromGroup(bool fromGroup);
    // A new post's sender follows the default of the community typed, until set by hand.
    void ApplyCommunitySender();
    // The post as OK left it (empty before): its community as an id, its text, time, photos,
    // link and sender. Nothing of its publication state.
    const TMyVKItems& Post() const { return post_; }
    // The entry the editor was opened on (EditPost); empty for a new post or a copy.
    QString EditedKey() const { return EditorMode ? EditIDx : QString(); }
    void SetDateTime(const QDateTime& when);

    QDate PickedDate() const;
    // Shown in hours and minutes; an unchanged time keeps the seconds it came with.
    QTime PickedTime() const;
    // Whether anything differs from what the editor opened with.
    bool HasChanges() const;
    // Esc, "Закрыть" and the window's close: asks before changes are thrown away.
    void reject() override;
    const TVKAttachesArr& Attaches() const { return Attaches_; }

    // The handlers, reachable by tests.
    void PI_AddImageClick();
    void PI_AddMusicClick();
    void BtnDelClick();
    void BtnUpClick();
    void BtnDownClick();
    void BtnOkClick();
    // "В ближайший свободный слот" (Ctrl+Shift+Enter): the community's next posting slot at
    // least ten minutes ahead that no post of that community holds; says why when there is
    // none.
    void NextFreeSlotClick();
    // Photos dropped from a file manager onto the dialog, its text or its attachments.
    // Returns whether the drop held files the dialog takes (it then says what it refused).
    bool DropFiles(const QMimeData* mime);
    // What the community field stands for: the community's id once it is known by its id,
    // name or the user's short name for it (the field shows the name, the post takes the id).
    TTypedCommunity TypedCommunity() const;
    // Whether the community is being checked with VK (the dialog waits for the answer).
    bool IsCheckingCommunity() const { return checking_; }

    QLineEdit* EditClubLink = nullptr;
    QDateEdit* DateTimePicker_Date = nullptr;
    QTimeEdit* DateTimePicker_Time = nullptr;
    QPlainTextEdit* MemoText = nullptr;
    QListWidget* ListBoxFiles = nullptr;
    QLineEdit* EditLink = nullptr;
    QCheckBox* CheckBoxUserSign = nullptr;
    QCheckBox* CheckBoxAsCommunity = nullptr;  // the post's own sender
    QLabel* TextCounter = nullptr;
    QLabel* AttachCounter = nullptr;  // "3 из 10": photos and videos of VK's limit
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TEditorInput CurrentInput() const;
    // What the editor holds now counts as unchanged.
    void MarkUnchanged();
    void UpdateTextCounter();
    void UpdateAttachCounter();
    // A key typed in the photo list: Delete removes the photo; text goes on into the text.
    bool PhotoListKey(QKeyEvent* key);
    void AppendAttachLine(const TVKAttaches& attach);
    // Attaches the photos that still fit in a post; the others are named in a message.
    void AttachPhotos(const QStringList& files);
    // Closes with the post once VK has answered about its community.
    void FinishWithCommunity(const TEditorInput& input, const TTypedCommunity& typed,
                             const TCommunityCheck& check);
    // A minute that already holds a post of the community asks first; false when the user
    // keeps the editor open to choose another.
    bool ConfirmFreeMinute(const TEditorInput& input, const QString& clubId);
    void SwapAttaches(int a, int b);

    TMinuteLookups minutes_;  // the other posts' minutes, for free slots and clashes
    const TOptions& options_;
    TVKClient& client_;
    TVKAttachesArr Attaches_;
    QString EditIDx;
    bool EditorMode = false;
    TMyVKItems original_;  // the post being edited, as it was
    TMyVKItems post_;
    bool senderChosen_ = false;  // the user set the sender of this new post himself
    bool checking_ = false;
    QMenu* PopupMenu1 = nullptr;
    TFieldTyping* dateTyping_ = nullptr;
    TFieldTyping* timeTyping_ = nullptr;
    QTime givenTime_;  // the time the editor was given, seconds included
    TEditorInput unchanged_;
};
