#pragma once

#include <QDialog>

class QLabel;

// The about window: name, version and author line, a short description, and links to the
// product's community page and the maker's support page.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* ProgrammLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* AuthorLabel = nullptr;
    QLabel* InfoLabel = nullptr;
    QLabel* SiteLabel = nullptr;
    QLabel* SupportLabel = nullptr;
};
