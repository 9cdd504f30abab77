# The npm packages of tests/web's lock file (puppeteer-core, prettier, axe-core),
# installed from npm's registry when they are missing or the lock file
# changed; no package runs a script of its own (none downloads a browser).
#
#   source "$root/tools/lib/web_packages.bash"
#   install_web_packages
#
# Needs root set by the script, and node and npm (tools/install-deps test or
# format).
# shellcheck shell=bash disable=SC2154 # root and program are the sourcing script's

install_web_packages() {
    local installed=$root/tests/web/node_modules/.package-lock.json
    if [[ ! -f $installed || $root/tests/web/package-lock.json -nt $installed ]]; then
        (cd "$root/tests/web" && npm ci --no-audit --no-fund --no-update-notifier --ignore-scripts)
    fi
}
