#pragma once
// What a yard puppy reads of its page: the page's selected puppy. The yard's page root
// derives it, so the puppies need not know the page's library.
#include "framework/app/PBase.h"

class MainAniAI;

class YardPage : public PBase {
    ENGINE_COMPONENT(YardPage, PBase)
public:
    virtual MainAniAI* SelectDog() const = 0;
};
