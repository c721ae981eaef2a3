// The tagged text form of the queue. The file begins with a format entry
//   ---item_start---
//   Format_S:2:Format_E
//   UserMSG_S:<a note for older versions>:UserMSG_E
//   Send_S:-1:Send_E
//   ---item_end---
// which older versions read as an empty post already sent, so they never publish it. Then
// each post is written as
//   ---item_start---
//   ClubID_S:<id>:ClubID_E
//   UserDate_S:<regional short date>:UserDate_E
//   UserTime_S:<regional long time>:UserTime_E
//   UserMSG_S:<text, its own line breaks included>:UserMSG_E
//   UserAttachS:AttachType:<t>:AttachTypeFileName:<f>:FileNameVKId:<v>:VKIdAttachName:<n>:AttachName:UserAttachE
//   UserLink_S:<link>:UserLink_E
//   UserSign_S:<1|0>:UserSign_E
//   Send_S:<-1|0>:Send_E
//   State_S:<pending|publishing|published|failed|postponed>:State_E
//   VKPost_S:<VK's post id>:VKPost_E                      (when VK has the post)
//   Guid_S:<guid>:Guid_E
//   Fail_S:<transient|permanent>;<VK code>;<reason>:Fail_E (after a failure)
//   PhotoIds_S:<position>=<photo id>,...:PhotoIds_E      (photos already on VK)
//   Attempt_S:<Unix time>:Attempt_E                     (when the last wall.post went out)
//   HandOff_S:<sent|edited|refused|takeback>:HandOff_E   (VK's postponed posts)
//   VKPrint_S:<fingerprint>:VKPrint_E                    (what VK last confirmed of it)
//   VKClub_S:<id>:VKClub_E                               (the community VK holds it in)
//   VKDate_S:<Unix time>:VKDate_E                        (the time VK last showed for it)
//   Posted_S:<Unix time>:Posted_E                        (when it went on the wall)
//   FromGroup_S:<1|0>:FromGroup_E                        (as the community, or the user)
//   DeleteAsked_S:1:DeleteAsked_E                        (to be deleted from VK, then the list)
//   UnsentEdit_S:<JSON of text, attachments, link, time>:UnsentEdit_E (an edit VK never got)
//   TakeBack_S:1:TakeBack_E                              (take back once the hand-off is known)
//   GuidSince_S:<Unix time>:GuidSince_E                  (VK's time of the first wall.post)
//   ---item_end---
// with one UserAttachS line per attachment. Every value is escaped (marker_escape.h), so it
// can never hold a marker. The reader finds each field by the first occurrence of its
// markers within the entry. Files without the format entry (format 1, older versions) are
// read as they were written: nothing escaped, no states.
//
// The markers of that format, and where they stand in one entry. Shared by the reader
// (queue_entry_reader.h) and the writer (queue_entry_writer.h) of the file's entries.

#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace queuefile {

inline const QString kItemStart = QStringLiteral("---item_start---");
inline const QString kItemEnd = QStringLiteral("---item_end---");
inline constexpr int kFormatVersion = 2;

// The markers of one entry's fields. Every marker holds a colon: start markers end with
// it, end markers begin with it.
enum Marker {
    ClubStart,
    ClubEnd,
    DateStart,
    DateEnd,
    TimeStart,
    TimeEnd,
    MsgStart,
    MsgEnd,
    Legacy1Start,
    Legacy2Start,
    Legacy3Start,
    Legacy4Start,
    Legacy4End,
    Legacy5Start,
    Legacy5End,
    LinkStart,
    LinkEnd,
    SignStart,
    SignEnd,
    SendStart,
    SendEnd,
    StateStart,
    StateEnd,
    PostStart,
    PostEnd,
    GuidStart,
    GuidEnd,
    FailStart,
    FailEnd,
    PhotosStart,
    PhotosEnd,
    AttemptStart,
    AttemptEnd,
    HandOffStart,
    HandOffEnd,
    PrintStart,
    PrintEnd,
    VKClubStart,
    VKClubEnd,
    VKDateStart,
    VKDateEnd,
    PostedStart,
    PostedEnd,
    FromGroupStart,
    FromGroupEnd,
    DeleteAskedStart,
    DeleteAskedEnd,
    UnsentEditStart,
    UnsentEditEnd,
    TakeBackStart,
    TakeBackEnd,
    GuidSinceStart,
    GuidSinceEnd,
    MarkerCount
};

inline constexpr QStringView kMarkers[MarkerCount] = {
    u"ClubID_S:",      u":ClubID_E",      u"UserDate_S:",    u":UserDate_E",    u"UserTime_S:",
    u":UserTime_E",    u"UserMSG_S:",     u":UserMSG_E",     u"UserAttach1_S:", u"UserAttach2_S:",
    u"UserAttach3_S:", u"UserAttach4_S:", u":UserAttach4_E", u"UserAttach5_S:", u":UserAttach5_E",
    u"UserLink_S:",    u":UserLink_E",    u"UserSign_S:",    u":UserSign_E",    u"Send_S:",
    u":Send_E",        u"State_S:",       u":State_E",       u"VKPost_S:",      u":VKPost_E",
    u"Guid_S:",        u":Guid_E",        u"Fail_S:",        u":Fail_E",        u"PhotoIds_S:",
    u":PhotoIds_E",    u"Attempt_S:",     u":Attempt_E",     u"HandOff_S:",     u":HandOff_E",
    u"VKPrint_S:",     u":VKPrint_E",     u"VKClub_S:",      u":VKClub_E",      u"VKDate_S:",
    u":VKDate_E",      u"Posted_S:",      u":Posted_E",      u"FromGroup_S:",   u":FromGroup_E",
    u"DeleteAsked_S:", u":DeleteAsked_E",  u"UnsentEdit_S:",  u":UnsentEdit_E",
    u"TakeBack_S:",    u":TakeBack_E",    u"GuidSince_S:",   u":GuidSince_E"};

// Where each marker first occurs in an entry (-1: nowhere), and where every attachment
// block's markers occur. The entry is gone through once, colon by colon, and at each colon
// only the markers filed under its neighbours are compared. A search per marker goes through
// the entry once for each of its markers: 100,000 posts took 1.03 s to load that way,
// 0.33 s so (bench/history_bench, BM_HistoryLoad/100000).
class MarkerPositions {
public:
    explicit MarkerPositions(QStringView entry);

    static constexpr QStringView kBlockStart = u"UserAttachS:";
    static constexpr QStringView kBlockEnd = u":UserAttachE";
    // Where the attachment blocks' markers occur, in order.
    const QList<qsizetype>& BlockStarts() const { return blockStarts_; }
    const QList<qsizetype>& BlockEnds() const { return blockEnds_; }

    qsizetype At(Marker m) const { return at_[m]; }

    // The text between the first start and the first end marker; nullopt unless both are
    // present, empty when the end marker does not come after the start.
    std::optional<QStringView> Between(Marker start, Marker end) const {
        if (at_[start] < 0 || at_[end] < 0) return std::nullopt;
        const qsizetype from = at_[start] + kMarkers[start].size();
        if (at_[end] <= from) return QStringView();
        return entry_.mid(from, at_[end] - from);
    }

private:
    QStringView entry_;
    qsizetype at_[MarkerCount];
    QList<qsizetype> blockStarts_, blockEnds_;
};

// The fields of an attachment block, each between "<name>:" and ":<name>".
inline constexpr std::array<QStringView, 4> kBlockFieldStarts = {u"AttachType:", u"FileName:",
                                                                 u"VKId:", u"AttachName:"};
inline constexpr std::array<QStringView, 4> kBlockFieldEnds = {u":AttachType", u":FileName",
                                                               u":VKId", u":AttachName"};

}  // namespace queuefile
