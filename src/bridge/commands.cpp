#include "bridge/commands.h"

#include <string_view>

#include "bridge/rejection_texts.h"

namespace ostrelka::bridge {
namespace {

void reject_not_available(std::string_view command, const BridgeReply& reply) {
    reply(Rejection{not_available_text(command)});
}

}  // namespace

void bildir(const CommandCall&, BridgeReply reply) {
    reject_not_available("bildir", reply);
}

void rozet(const CommandCall&, BridgeReply reply) {
    reject_not_available("rozet", reply);
}

void pencere(const CommandCall&, BridgeReply reply) {
    reject_not_available("pencere", reply);
}

void tarayici(const CommandCall&, BridgeReply reply) {
    reject_not_available("tarayici", reply);
}

void hedef(const CommandCall& call, BridgeReply reply) {
    auto target = call.shell->state().hedef.take();
    reply(target ? nlohmann::json(std::move(*target)) : nlohmann::json(nullptr));
}

void bosta(const CommandCall&, BridgeReply reply) {
    reject_not_available("bosta", reply);
}

void magaza(const CommandCall&, BridgeReply reply) {
    reply(nlohmann::json(false));
}

// The update flow is wired in here.
void guncelle(const CommandCall&, BridgeReply reply) {
    reject_not_available("guncelle", reply);
}

}  // namespace ostrelka::bridge
