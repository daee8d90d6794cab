# shellcheck shell=bash
# Private MariaDB server for the *_db_test programs: own data folder, socket
# and loopback port under $BVX_TEST_TMP, a generated password for the test
# administrator. Exports BVX_TEST_MYSQL_HOST ("127.0.0.1/<port>"), _PORT,
# _USER, _PASSWORD and _SOCKET; the server stops when the test run ends.

bvx_free_port() {
    local port i
    for i in $(seq 1 100); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

bvx_gen_password() {
    tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 || true
}

bvx_start_mariadb() {
    local dir="$BVX_TEST_TMP/mariadb" port pass i
    if ! command -v mariadbd >/dev/null || ! command -v mariadb-install-db >/dev/null; then
        echo "mariadb-server is not installed; MariaDB tests will be skipped"
        return 0
    fi
    mkdir -p "$dir"
    port=$(bvx_free_port) || { echo "no free port for MariaDB"; return 0; }
    pass=$(bvx_gen_password)
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" --user=root \
            --auth-root-authentication-method=socket >"$dir/install.log" 2>&1; then
        echo "mariadb-install-db failed:"; tail -n 20 "$dir/install.log"
        return 0
    fi
    mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/sock" \
        --bind-address=127.0.0.1 --port="$port" --user=root --pid-file="$dir/pid" \
        --log-error="$dir/err.log" --innodb-lock-wait-timeout=1 \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --skip-log-bin >/dev/null 2>&1 &
    local server_pid=$!
    bvx_on_exit "kill $server_pid 2>/dev/null; for _ in \$(seq 1 100); do kill -0 $server_pid 2>/dev/null || break; sleep 0.1; done"
    for i in $(seq 1 300); do
        if mariadb --no-defaults -S "$dir/sock" -u root -e "SELECT 1" >/dev/null 2>&1; then
            break
        fi
        if ! kill -0 "$server_pid" 2>/dev/null; then
            echo "mariadbd exited:"; tail -n 20 "$dir/err.log"
            return 0
        fi
        sleep 0.2
    done
    if ! mariadb --no-defaults -S "$dir/sock" -u root -e "
            CREATE USER 'bvxtest'@'localhost' IDENTIFIED BY '$pass';
            GRANT ALL ON *.* TO 'bvxtest'@'localhost' WITH GRANT OPTION;
            CREATE USER 'bvxtest'@'127.0.0.1' IDENTIFIED BY '$pass';
            GRANT ALL ON *.* TO 'bvxtest'@'127.0.0.1' WITH GRANT OPTION;"; then
        echo "could not create the MariaDB test login"
        return 0
    fi
    export BVX_TEST_MYSQL_HOST="127.0.0.1/$port"
    export BVX_TEST_MYSQL_PORT="$port"
    export BVX_TEST_MYSQL_USER="bvxtest"
    export BVX_TEST_MYSQL_PASSWORD="$pass"
    export BVX_TEST_MYSQL_SOCKET="$dir/sock"
    echo "MariaDB on 127.0.0.1:$port"
}

bvx_start_mariadb
