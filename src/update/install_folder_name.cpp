#include "update/install_folder_name.h"

#include <random>

namespace ostrelka::update {

std::string install_folder_name(const std::string& product, const std::string& version) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string name = product + "-" + version + "-updater-";
    for (int i = 0; i < 6; ++i) name.push_back(kAlphabet[pick(generator)]);
    return name;
}

}  // namespace ostrelka::update
