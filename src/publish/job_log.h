#pragma once

#include "publish/publication_job.h"

#include <QString>

// The work log's lines of the publication engine's jobs: what started, for which post
// (`post`: its naming, PostNaming) or community, and how it ended. Never the token the job
// carries.
QString JobStartLine(const TPublicationJob& job, const QString& post);
QString JobEndLine(const TPublicationResult& result, const QString& post);
