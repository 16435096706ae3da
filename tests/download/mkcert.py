# Test certificates with chosen validity (openssl's req and x509 cannot date
# a certificate back):
#   mkcert.py CA CN OUT USAGE NOT_BEFORE NOT_AFTER
# CA: the issuer's files without extension (CA.pem, CA.key), or "-" for a
# self-signed root; USAGE: codeSigning, timeStamping or ca; dates YYYY-MM-DD.
# Writes OUT.pem and OUT.key.
import sys, datetime
from cryptography import x509
from cryptography.x509.oid import NameOID, ExtendedKeyUsageOID
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa

ca_name, cn, out, usage, nb, na = sys.argv[1:7]
key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])
if ca_name == '-':
    issuer, ca_key = subject, key
else:
    issuer = x509.load_pem_x509_certificate(open(ca_name + '.pem', 'rb').read()).subject
    ca_key = serialization.load_pem_private_key(open(ca_name + '.key', 'rb').read(), None)
day = lambda s: datetime.datetime.strptime(s, '%Y-%m-%d').replace(tzinfo=datetime.timezone.utc)
is_ca = usage == 'ca'
b = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer)
     .public_key(key.public_key()).serial_number(x509.random_serial_number())
     .not_valid_before(day(nb)).not_valid_after(day(na))
     .add_extension(x509.BasicConstraints(ca=is_ca, path_length=None), critical=True)
     .add_extension(x509.KeyUsage(digital_signature=not is_ca, content_commitment=False,
                                  key_encipherment=False, data_encipherment=False,
                                  key_agreement=False, key_cert_sign=is_ca, crl_sign=is_ca,
                                  encipher_only=False, decipher_only=False), critical=True))
if not is_ca:
    eku = {'codeSigning': ExtendedKeyUsageOID.CODE_SIGNING,
           'timeStamping': ExtendedKeyUsageOID.TIME_STAMPING}[usage]
    b = b.add_extension(x509.ExtendedKeyUsage([eku]), critical=usage == 'timeStamping')
cert = b.sign(ca_key, hashes.SHA256())
open(out + '.pem', 'wb').write(cert.public_bytes(serialization.Encoding.PEM))
open(out + '.key', 'wb').write(key.private_bytes(serialization.Encoding.PEM,
                                                 serialization.PrivateFormat.TraditionalOpenSSL,
                                                 serialization.NoEncryption()))
