#include "app/run_application.h"

int main(int argc, char** argv) {
    ostrelka::run_application(argc, argv);
}
