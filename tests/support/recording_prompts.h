#pragma once

#include "ui/common/user_prompts.h"

#include <QStringList>

#include <functional>

// Takes the place of message boxes and file dialogs while a test runs: records what would
// have been shown and answers as told.
class RecordingPrompts : public skedlo::PromptHandler {
public:
    RecordingPrompts() { skedlo::SetPromptHandlerForTesting(this); }
    ~RecordingPrompts() override { skedlo::SetPromptHandlerForTesting(nullptr); }

    void Message(const QString& text, skedlo::PromptIcon) override { messages << text; }
    bool Question(const QString& text) override {
        questions << text;
        if (duringQuestion) duringQuestion();
        return yes;
    }
    QString OpenFileName(const QString&) override {
        return openFiles.isEmpty() ? QString() : openFiles.takeFirst();
    }
    QString SaveFileName(const QString&) override { return saveFile; }
    QStringList OpenFileNames(const QString&) override {
        QStringList all = openFiles;  // every file left, chosen at once
        openFiles.clear();
        return all;
    }
    int Choice(const QString& text, const QStringList& choices) override {
        questions << text;
        offered = choices;
        return choice;
    }

    QStringList messages, questions;
    bool yes = true;                       // the answer to every question
    std::function<void()> duringQuestion;  // runs while a question is "open"
    QStringList openFiles;                 // the files chosen, one per open dialog
    QString saveFile;
    QStringList offered;  // the answers the last choice offered
    int choice = -1;      // the answer to every choice (-1: cancelled)
};
