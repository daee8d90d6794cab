# Private OpenLDAP server for the directory-group tests: its own config and
# database under $BVX_TEST_TMP, reachable only through a local ldapi socket.
# The test process binds with SASL EXTERNAL; its peer identity is mapped to
# the fixture user. Exports BVX_TEST_LDAPURI and BVX_TEST_LDAPBASE.
bvx_slapd_start() {
    local dir="$BVX_TEST_TMP/slapd" uid
    uid=$(id -u)
    mkdir -p "$dir/conf.d" "$dir/db"
    local sock="$dir/ldapi"
    local uri="ldapi://$(printf '%s' "$sock" | sed 's|/|%2F|g')"
    local adminpw
    adminpw=$(head -c 18 /dev/urandom | base64)
    cat >"$dir/config.ldif" <<LDIF
dn: cn=config
objectClass: olcGlobal
cn: config
olcPidFile: $dir/slapd.pid
olcAuthzRegexp: {0}"gidNumber=[0-9]+\+uidNumber=$uid,cn=peercred,cn=external,cn=auth" "uid=bvxuser,ou=people,dc=bvx,dc=test"

dn: cn=module{0},cn=config
objectClass: olcModuleList
cn: module{0}
olcModulePath: /usr/lib/ldap
olcModuleLoad: back_mdb
olcModuleLoad: memberof

dn: cn=schema,cn=config
objectClass: olcSchemaConfig
cn: schema

include: file:///etc/ldap/schema/core.ldif
include: file:///etc/ldap/schema/cosine.ldif
include: file:///etc/ldap/schema/inetorgperson.ldif

dn: olcDatabase={-1}frontend,cn=config
objectClass: olcDatabaseConfig
objectClass: olcFrontendConfig
olcDatabase: {-1}frontend
olcAccess: {0}to * by * read

dn: olcDatabase={0}config,cn=config
objectClass: olcDatabaseConfig
olcDatabase: {0}config
olcAccess: {0}to * by * none

dn: olcDatabase={1}mdb,cn=config
objectClass: olcDatabaseConfig
objectClass: olcMdbConfig
olcDatabase: {1}mdb
olcSuffix: dc=bvx,dc=test
olcRootDN: cn=admin,dc=bvx,dc=test
olcRootPW: $adminpw
olcDbDirectory: $dir/db
olcAccess: {0}to * by * read

dn: olcOverlay={0}memberof,olcDatabase={1}mdb,cn=config
objectClass: olcOverlayConfig
objectClass: olcMemberOf
olcOverlay: {0}memberof
olcMemberOfRefInt: FALSE
LDIF
    if ! slapadd -n 0 -F "$dir/conf.d" -l "$dir/config.ldif" >"$dir/slapadd.log" 2>&1; then
        echo "slapd: configuration failed"; cat "$dir/slapadd.log"; return 0
    fi
    slapd -F "$dir/conf.d" -h "$uri" >"$dir/slapd.log" 2>&1 || { echo "slapd: did not start"; return 0; }
    local i
    for i in $(seq 1 100); do
        [ -S "$sock" ] && break
        sleep 0.1
    done
    bvx_on_exit "kill \$(cat '$dir/slapd.pid' 2>/dev/null) 2>/dev/null"
    # Fixture load only: the program itself never binds with a password.
    if ! ldapmodify -a -x -H "$uri" -D "cn=admin,dc=bvx,dc=test" -w "$adminpw" \
            -f "$BVX_ROOT/tests/fixtures/ldap/groups.ldif" >"$dir/load.log" 2>&1; then
        echo "slapd: fixture load failed"; cat "$dir/load.log"; return 0
    fi
    export BVX_TEST_LDAPURI="$uri"
    export BVX_TEST_LDAPBASE="dc=bvx,dc=test"
    echo "slapd on $uri"
}
if command -v slapd >/dev/null 2>&1; then
    bvx_slapd_start
else
    echo "slapd not installed: directory tests are skipped"
fi
