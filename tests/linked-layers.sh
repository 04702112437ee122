#!/bin/sh
# Fails when one of the given libraries links Qt, a database back end or HTTP and TLS,
# by a shared library it loads (directly or through another, as ldd lists them) or by a
# symbol it defines or needs. The screens and their package reach all of that only
# through the host's interfaces.
set -u
libraries='^lib(Qt[0-9]|sqlite3|pq|ssl|crypto)[^ ]*\.so'
symbols='^(sqlite3_|PQ|SSL_|OPENSSL_|Qt::|Q[A-Z][A-Za-z0-9]*::)|rg::(SqliteDatabase|PostgresDatabase|SqlDateTime|HttpConnection|HttpTransport|NetStream|TlsContext)'
status=0
for file in "$@"; do
  found=
  case $file in
    *.so) found=$(ldd "$file" | awk '{ print $1 }' | grep -E "$libraries") ;;
  esac
  found="$found$(nm -C "$file" | sed -E 's/^[0-9a-f]* *[A-Za-z] //' | grep -E "$symbols" | sort -u)"
  if [ -n "$found" ]; then
    echo "$file links what it must reach through the host:"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
done
exit $status
