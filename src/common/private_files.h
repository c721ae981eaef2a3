#pragma once

#include <QString>

// The program's files hold the user's sign-in and unpublished posts: nobody else on the
// machine may read them.

// From now on the process creates files 0600 and folders 0700 (umask 077). Called first
// thing in main, before any file is created.
void CreatePrivateFilesFromNowOn();

// Files and folders earlier versions left readable by others are made private: the
// settings file and its folder, the data folder and everything in it (queue, copies of
// photos, work logs). What cannot be changed is left as it is; returns how many were changed.
int MakeExistingFilesPrivate();

// The same for one folder and everything below it (folders 0700, files 0600); symbolic
// links are not followed.
int MakeTreePrivate(const QString& folder);
