# shellcheck shell=bash
# Private Firebird 3 server for the *_db_test programs: a copy of the packaged
# configuration under $BVX_TEST_TMP, own loopback port, own security database
# with a generated SYSDBA password, running in a time zone other than UTC.
# Exports BVX_TEST_FB_HOST ("127.0.0.1/<port>"), _PORT, _DIR (the only folder
# the server may create databases in), _USER, _PASSWORD and _UTC_OFFSET_MINUTES.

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
    tr -dc 'A-Za-z0-9' </dev/urandom | head -c 20 || true
}

bvx_start_firebird() {
    local dir="$BVX_TEST_TMP/firebird" port pass i
    local fbroot=/usr/lib/x86_64-linux-gnu/firebird/3.0
    local secdb=/var/lib/firebird/3.0/system/security3.fdb
    if [ ! -x /usr/sbin/firebird ] || [ ! -d "$fbroot" ] || [ ! -f "$secdb" ]; then
        echo "firebird3.0-server is not installed; Firebird tests will be skipped"
        return 0
    fi
    mkdir -p "$dir/lock" "$dir/tmp" "$dir/db"
    port=$(bvx_free_port) || { echo "no free port for Firebird"; return 0; }
    pass=$(bvx_gen_password)
    cp -rL "$fbroot" "$dir/root"
    cp "$secdb" "$dir/security3.fdb"
    cat >"$dir/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
DatabaseAccess = Restrict $dir/db
ServerMode = Super
CONF
    printf 'security.db = %s/security3.fdb\n{\n}\n' "$dir" >"$dir/root/databases.conf"
    if ! echo "CREATE OR ALTER USER SYSDBA PASSWORD '$pass' USING PLUGIN Srp; COMMIT; EXIT;" |
            env FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
                isql-fb -q -user SYSDBA "$dir/security3.fdb" >"$dir/isql.log" 2>&1; then
        echo "could not set the SYSDBA password:"; cat "$dir/isql.log"
        return 0
    fi
    # A zone east of UTC, so that readers that take server time for UTC fail.
    env TZ='BVX-03' FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
        /usr/sbin/firebird >"$dir/server.log" 2>&1 &
    local server_pid=$!
    bvx_on_exit "kill $server_pid 2>/dev/null; for _ in \$(seq 1 100); do kill -0 $server_pid 2>/dev/null || break; sleep 0.1; done"
    for i in $(seq 1 150); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            break
        fi
        if ! kill -0 "$server_pid" 2>/dev/null; then
            echo "firebird exited:"; cat "$dir/server.log"
            return 0
        fi
        sleep 0.2
    done
    export BVX_TEST_FB_HOST="127.0.0.1/$port"
    export BVX_TEST_FB_PORT="$port"
    export BVX_TEST_FB_DIR="$dir/db"
    export BVX_TEST_FB_USER="SYSDBA"
    export BVX_TEST_FB_PASSWORD="$pass"
    # Minutes the server's local time is ahead of UTC.
    export BVX_TEST_FB_UTC_OFFSET_MINUTES=180
    echo "Firebird on 127.0.0.1:$port (databases in $dir/db)"
}

bvx_start_firebird
