#include "publish/held_post.h"

#include "publish/publication_engine.h"

THeldPost::THeldPost(PublicationEngine& engine, const QString& key) : engine_(&engine), key_(key) {
    engine.Hold(key_);
}

THeldPost::~THeldPost() {
    Release();
}

void THeldPost::Release() {
    if (engine_ != nullptr) engine_->Release(key_);
    engine_ = nullptr;
}
