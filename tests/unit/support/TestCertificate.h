/*
 * Makes a P-256 key and a certificate signed with it, and writes both as PEM files into a folder
 * of their own. Everything happens in the constructor, so the two paths can be handed to a TLS
 * server or client at once. The files last as long as the object, which must therefore outlive
 * their use.
 */
#pragma once
// A throw-away self-signed certificate and its key, as PEM files in a temporary folder
// removed afterwards, for tests that speak TLS on loopback.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace rg::test {

class TestCertificate {
 public:
  // `altName` as in a subjectAltName: "IP:127.0.0.1", "DNS:localhost".
  explicit TestCertificate(const std::string& altName = "IP:127.0.0.1")
      : dir_(std::filesystem::temp_directory_path() /
             ("retgeral-tls-" + std::to_string(::getpid()) + "-" + std::to_string(++Count()))) {
    std::filesystem::create_directories(dir_);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (key == nullptr || cert == nullptr) throw std::runtime_error("cannot make a test key");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago, which tolerates small clock differences, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("retgeral test"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    AddExtension(cert, NID_subject_alt_name, altName);
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    // The signature covers the names, dates and extensions, so it comes after all of them are set.
    X509_sign(cert, key, EVP_sha256());
    Write(CertificateFile(), [cert](FILE* f) { return PEM_write_X509(f, cert); });
    Write(KeyFile(), [key](FILE* f) {
      return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  ~TestCertificate() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would share the folder, and the first one destroyed would delete the other's files.
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  std::string CertificateFile() const { return (dir_ / "cert.pem").string(); }
  std::string KeyFile() const { return (dir_ / "key.pem").string(); }

 private:
  // Together with the process id, the counter gives each certificate in each running test process
  // its own folder.
  static int& Count() {
    static int count = 0;
    return count;
  }
  static void AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) throw std::runtime_error("bad extension " + value);
    // X509_add_ext stores a copy, so the extension is still freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  template <typename WritePem>
  static void Write(const std::string& path, WritePem&& write) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr || write(f) != 1) throw std::runtime_error("cannot write " + path);
    std::fclose(f);
  }

  std::filesystem::path dir_;
};

}  // namespace rg::test
