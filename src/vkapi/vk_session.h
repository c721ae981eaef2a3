#pragma once

#include <QString>

// What the VK client knows of the signed-in user for the run.
struct TVKSession {
    QString AccessToken;  // empty when nobody is signed in
};
