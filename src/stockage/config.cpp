/*
 * Finds the data folder, writes files by atomic replacement, holds the local configuration and
 * normalises instance addresses. Reading goes from charger through strict checks to
 * Configuration::depuis, which hands each member to poser; saving goes back through vers_json and
 * ecrire_atomique. poser, valeur and CHAMPS must agree on the field names, while names they do not
 * know travel through `autres` and survive a load followed by a save. The process mask kept by
 * masquer_le_processus is shared state that mode_partage consults later for files meant to be
 * shared.
 */
#include "stockage/config.h"

#include "socle/erreurs.h"
#include "socle/identite.h"
#include "socle/texte.h"
#include "socle/url.h"
#include "socle/valeurs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace config {

namespace {

// Takes the errno value as an argument so that callers can save it before other calls overwrite
// it.
QString raison(int erreur) { return QString::fromLocal8Bit(std::strerror(erreur)); }

QString dossier_plateforme() {
#if defined(Q_OS_WIN)
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty()) {
        throw Erreur(QStringLiteral("Le dossier des données de l'utilisateur est introuvable."));
    }
    return base + QLatin1Char('/') + identite::NOM_AUTEUR + QLatin1Char('/') + identite::NOM_APPLICATION;
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, since it would make the folder depend on the current
    // directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return xdg + QLatin1Char('/') + identite::NOM_APPLICATION;
    }
    const QString maison = QDir::homePath();
    // QDir::homePath falls back to the root directory when no home is known, so "/" counts as not
    // found.
    if (maison.isEmpty() || maison == QLatin1String("/")) {
        throw Erreur(QStringLiteral("Le dossier personnel de l'utilisateur est introuvable."));
    }
#if defined(Q_OS_MACOS)
    return maison + QStringLiteral("/Library/Application Support/") + identite::NOM_APPLICATION;
#else
    return maison + QStringLiteral("/.local/share/") + identite::NOM_APPLICATION;
#endif
#endif
}

void creer_dossiers(const QString& chemin) {
    if (QFileInfo(chemin).isDir()) return;
    if (!QDir().mkpath(chemin)) {
        throw Erreur(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(chemin)));
    }
}

}  // namespace

// Creates the folder when needed and returns its path. Parents get the ordinary mode; only the
// last level is created with MODE_DOSSIER.
QString dossier_donnees() {
    const QString chemin = dossier_plateforme();
    const QString parent = QFileInfo(chemin).absolutePath();
    creer_dossiers(parent);
    const QByteArray natif = QFile::encodeName(chemin);
    // EEXIST is accepted because the folder is normally there already, but a plain file of that
    // name gives it too, hence the isDir test below.
    if (::mkdir(natif.constData(), MODE_DOSSIER) != 0 && errno != EEXIST) {
        throw Erreur(QStringLiteral("Impossible de créer le dossier des données « %1 » : %2.")
                         .arg(QDir::toNativeSeparators(chemin), raison(errno)));
    }
    if (!QFileInfo(chemin).isDir()) {
        throw Erreur(QStringLiteral("« %1 » n'est pas un dossier.").arg(QDir::toNativeSeparators(chemin)));
    }
    // Applied even to an existing folder, whose mode may be wider than the one wanted.
    restreindre(chemin, MODE_DOSSIER);
    return chemin;
}

QString dossier_ou_donnees(const QString& dossier) { return dossier.isEmpty() ? dossier_donnees() : dossier; }

// Best effort: a refused chmod is not reported, so callers cannot take the mode as guaranteed.
void restreindre(const QString& chemin, int mode) {
    ::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(mode));
}

void ecrire_atomique(const QString& fichier, const QString& texte) { ecrire_atomique(fichier, texte.toUtf8()); }

// Writes a temporary file beside the target, then renames it over the target. Being in the same
// folder keeps both on one file system, which rename needs in order to replace in a single step: a
// reader finds the old content or the new, not a mixture. Failures before the rename leave the old
// file as it was.
void ecrire_atomique(const QString& fichier, const QByteArray& octets, Disque disque) {
    const QFileInfo info(fichier);
    const QString dossier = info.absolutePath();
    creer_dossiers(dossier);

    // Exclusive creation, 0600 from the instant the file exists.
    QString temporaire;
    int fd = -1;
    // Only a name already taken is worth another draw; errors such as a missing right would recur,
    // so they leave the loop at once.
    for (int essai = 0; essai < 100 && fd < 0; ++essai) {
        const QString hasard = QString::number(QRandomGenerator::system()->generate64(), 36);
        temporaire =
            dossier + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + hasard + QStringLiteral(".tmp");
        fd = ::open(QFile::encodeName(temporaire).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, MODE_FICHIER);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        throw Erreur(QStringLiteral("Impossible de créer un fichier dans « %1 » : %2.")
                         .arg(QDir::toNativeSeparators(dossier), raison(errno)));
    }
    const QByteArray natif = QFile::encodeName(temporaire);
    // Cleans up, then throws. The error number is passed in because close and unlink may change
    // errno.
    auto echec = [&](const QString& quoi, int erreur) {
        if (fd >= 0) ::close(fd);
        ::unlink(natif.constData());
        throw Erreur(QStringLiteral("Impossible d'enregistrer « %1 » (%2) : %3.")
                         .arg(QDir::toNativeSeparators(fichier), quoi, raison(erreur)));
    };
    try {
        const char* p = octets.constData();
        qsizetype reste = octets.size();
        // write may accept less than asked: of 10000 bytes, a return of 4096 leaves 5904 for the
        // next turn.
        while (reste > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(reste));
            if (n < 0) {
                // A signal interrupted the call before anything was written, so the same bytes are
                // tried again.
                if (errno == EINTR) continue;
                echec(QStringLiteral("écriture"), errno);
            }
            p += n;
            reste -= n;
        }
        // Has to precede the rename: otherwise a power cut could leave the final name pointing at
        // content that never reached the disk.
        if (disque == Disque::attendre && ::fsync(fd) != 0) echec(QStringLiteral("synchronisation"), errno);
        const int fermeture = ::close(fd);
        // Cleared before the result is examined, so that `echec` does not close the descriptor a
        // second time, when its number may already belong to another file.
        fd = -1;
        if (fermeture != 0) echec(QStringLiteral("fermeture"), errno);
        restreindre(temporaire, MODE_FICHIER);
        if (::rename(natif.constData(), QFile::encodeName(fichier).constData()) != 0) {
            echec(QStringLiteral("remplacement"), errno);
        }
    } catch (const Erreur&) {
        // An Erreur here comes from `echec`, which has already closed and removed the temporary
        // file; the handler below does that work for any other exception, such as a failed
        // allocation.
        throw;
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(natif.constData());
        throw;
    }
    if (disque == Disque::sans_attendre) return;
    // Make the rename itself durable.
    const int d = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened the call still succeeds: the new content is already in place
    // under its name.
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
}

namespace {

// The mask the user started the process with; -1 until it is kept.
std::atomic<int> masque_de_l_utilisateur{-1};

}  // namespace

// umask returns the previous mask while setting the new one. A second call would record 077 as the
// user's own mask, so call this once, at the start.
void masquer_le_processus() { masque_de_l_utilisateur = static_cast<int>(::umask(077)); }

// The mode an ordinary program would give a new file: with a user mask of 022, 0666 & ~022 is
// 0644.
int mode_partage() {
    int masque = masque_de_l_utilisateur;
    if (masque < 0) {
        // Read without changing it: the mask is only ever read by setting it.
        masque = static_cast<int>(::umask(077));
        ::umask(static_cast<mode_t>(masque));
    }
    return 0666 & ~masque;
}

void ecrire_a_partager(const QString& fichier, const QByteArray& octets) {
    struct stat avant {};
    // Read before writing, because the rename puts a new file, with its own mode, in the place of
    // the old one.
    const bool existait = ::stat(QFile::encodeName(fichier).constData(), &avant) == 0;
    ecrire_atomique(fichier, octets);
    // Keeps the permission bits and drops the file type: 0100644 & 07777 is 0644.
    restreindre(fichier, existait ? static_cast<int>(avant.st_mode & 07777) : mode_partage());
}

// Keeps 24 of the 64 hexadecimal digits, that is 96 bits. Changing the length or the hash would
// give each account a different value from the one computed before.
QString empreinte_du_compte(const QString& compte) {
    const QByteArray empreinte = QCryptographicHash::hash(compte.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(empreinte.left(24));
}

// ---------------------------------------------------------------------------------------------
// Local configuration.

namespace {

// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool utf8_valide(const QByteArray& b) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int suite = 0;
        unsigned char bas = 0x80;
        unsigned char haut = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            suite = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            suite = 2;
            // The second byte has narrower bounds after some first bytes: E0 9F BF would be an
            // overlong U+07FF, and ED A0 80 the surrogate U+D800.
            if (c == 0xE0) bas = 0xA0;
            if (c == 0xED) haut = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            suite = 3;
            // F0 below 90 would be overlong, and F4 90 80 80 would be U+110000, past the last code
            // point.
            if (c == 0xF0) bas = 0x90;
            if (c == 0xF4) haut = 0x8F;
        } else {
            return false;
        }
        // The sequence must end inside the buffer: with n = 2, E2 82 announces two more bytes, and
        // 0 + 2 >= 2 refuses it.
        if (i + suite >= n) return false;
        if (p[i + 1] < bas || p[i + 1] > haut) return false;
        for (int k = 2; k <= suite; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        }
        i += suite + 1;
    }
    return true;
}

// All or nothing: one element that is not a string refuses the whole list, so poser does not store
// a partial one.
std::optional<QStringList> liste_de_textes(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    QStringList l;
    l.reserve(static_cast<qsizetype>(v.size()));
    for (const Json& e : v) {
        if (!e.is_string()) return std::nullopt;
        l.append(json::chaine(e));
    }
    return l;
}

Json json_de_liste(const QStringList& l) {
    Json a = Json::array();
    for (const QString& t : l) a.push_back(json::depuis(t));
    return a;
}

}  // namespace

// Trailing slashes are removed first, so the address gives the same root whether or not the user
// typed them.
QString Configuration::racine_api() const {
    qsizetype fin = instance_url.size();
    while (fin > 0 && instance_url[fin - 1] == u'/') --fin;
    return instance_url.left(fin) + QStringLiteral("/api/v1");
}

// Prefixes the identifier with the lower-cased authority, so that the same identifier on two
// instances gives two keys. If the address cannot be split, or the identifier is empty, the
// identifier is returned as it is.
QString Configuration::cle_compte(const QString& identifiant_) const {
    const url::Adresse a = url::decouper(instance_url);
    const QString autorite = a.valide ? texte::minuscules(a.autorite) : QString();
    if (autorite.isEmpty() || identifiant_.isEmpty()) return identifiant_;
    return autorite + u'|' + identifiant_;
}

// The reading counterpart of poser: a field added to one must be added to the other and to CHAMPS,
// or vers_json will not write it. An unknown name is looked up in `autres` and gives a null Json
// when absent.
Json Configuration::valeur(std::string_view nom) const {
    if (nom == "instance_url") return json::depuis(instance_url);
    if (nom == "identifiant") return json::depuis(identifiant);
    if (nom == "langue") return json::depuis(langue);
    if (nom == "fonctions_connues") return json_de_liste(fonctions_connues);
    if (nom == "revision_connue") return revision_connue;
    if (nom == "ressources_connues") return json_de_liste(ressources_connues);
    if (nom == "oauth2_connu") return oauth2_connu;
    if (nom == "version_connue") return json::depuis(version_connue);
    if (nom == "carnet") return carnet;
    if (nom == "colonne_repliee") return colonne_repliee;
    if (nom == "mode") return json::depuis(mode);
    if (nom == "fenetre") return json::depuis(fenetre);
    if (nom == "graphiques") return graphiques;
    if (nom == "devise_connue") return json::depuis(devise_connue);
    if (nom == "modes_paiement_connus") return modes_paiement_connus;
    if (nom == "regards") return regards;
    const auto it = autres.find(std::string(nom));
    return it == autres.end() ? Json() : *it;
}

// Returns false and leaves the field untouched when the type does not fit. An unknown name is
// accepted with any type and kept in `autres`.
bool Configuration::poser(std::string_view nom, const Json& v) {
    auto texte_ = [&](QString& champ) {
        if (!v.is_string()) return false;
        champ = json::chaine(v);
        return true;
    };
    auto liste = [&](QStringList& champ) {
        auto l = liste_de_textes(v);
        if (!l) return false;
        champ = std::move(*l);
        return true;
    };
    auto objet = [&](Json& champ) {
        if (!v.is_object()) return false;
        champ = v;
        return true;
    };
    if (nom == "instance_url") return texte_(instance_url);
    if (nom == "identifiant") return texte_(identifiant);
    if (nom == "langue") return texte_(langue);
    if (nom == "fonctions_connues") return liste(fonctions_connues);
    if (nom == "revision_connue") {
        // is_number_integer is also true for unsigned values, and 9223372036854775808 would turn
        // negative once read as qint64, so it is refused.
        const bool trop_grand =
            v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
        if (v.is_number_integer() && !trop_grand) {
            revision_connue = v.get<qint64>();
            return true;
        }
        return false;
    }
    if (nom == "ressources_connues") return liste(ressources_connues);
    if (nom == "oauth2_connu") return objet(oauth2_connu);
    if (nom == "version_connue") return texte_(version_connue);
    if (nom == "carnet") return objet(carnet);
    if (nom == "colonne_repliee") {
        if (!v.is_boolean()) return false;
        colonne_repliee = v.get<bool>();
        return true;
    }
    if (nom == "mode") return texte_(mode);
    if (nom == "fenetre") return texte_(fenetre);
    if (nom == "graphiques") return objet(graphiques);
    if (nom == "devise_connue") return texte_(devise_connue);
    if (nom == "modes_paiement_connus") {
        if (!v.is_array()) return false;
        modes_paiement_connus = v;
        return true;
    }
    if (nom == "regards") return objet(regards);
    if (!autres.is_object()) autres = Json::object();
    autres[std::string(nom)] = v;
    return true;
}

Json Configuration::vers_json() const {
    Json o = Json::object();
    for (std::string_view nom : CHAMPS) o[std::string(nom)] = valeur(nom);
    if (autres.is_object()) {
        for (auto it = autres.begin(); it != autres.end(); ++it) {
            // A known field wins over a member of the same name in `autres`.
            if (!o.contains(it.key())) o[it.key()] = it.value();
        }
    }
    return o;
}

Configuration Configuration::depuis(const Json& objet) {
    Configuration c;
    if (!objet.is_object()) return c;
    for (auto it = objet.begin(); it != objet.end(); ++it) {
        // A member of an unfitting type is dropped: the field keeps its default.
        c.poser(it.key(), it.value());
    }
    return c;
}

QString chemin(const QString& dossier) {
    QString d = dossier_ou_donnees(dossier);
    if (!d.endsWith(u'/')) d += u'/';
    return d + NOM_FICHIER;
}

// A missing, unreadable or malformed file gives the default configuration rather than an error.
// Finding the folder is the exception: with an empty `dossier`, chemin may create the data folder,
// and throws if it cannot.
Configuration charger(const QString& dossier) {
    const QString fichier = chemin(dossier);
    // Only a regular file is read: a folder in its place, or a pipe that would block, is none.
    const QFileInfo info(fichier);
    if (!info.isFile()) return {};
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray contenu = f.readAll();
    // readAll returns what it got before a failure, so the error state is checked lest a cut text
    // be parsed.
    if (f.error() != QFileDevice::NoError) return {};
    // The byte order mark is tested apart because it is itself valid UTF-8 and would pass
    // utf8_valide.
    if (contenu.startsWith("\xEF\xBB\xBF") || !utf8_valide(contenu)) return {};
    const std::optional<Json> j = json::lire(contenu);
    if (!j || !j->is_object()) return {};
    return Configuration::depuis(*j);
}

QByteArray texte_du_fichier(const Configuration& configuration) {
    return json::octets(json::indente(configuration.vers_json(), 2));
}

// Returns the path written; a failure to write goes up to the caller as an Erreur.
QString enregistrer(const Configuration& configuration, const QString& dossier) {
    const QString fichier = chemin(dossier);
    ecrire_atomique(fichier, texte_du_fichier(configuration));
    return fichier;
}

// ---------------------------------------------------------------------------------------------
// Instance addresses.

bool hote_local(const QString& nom) { return HOTES_LOCAUX.contains(texte::minuscules(nom)); }

QString normaliser_domaine(const QString& saisie) {
    QString t = texte::minuscules(valeurs::sans_blancs(saisie));
    if (t.startsWith(QLatin1String("https://"))) {
        t.remove(0, 8);
    } else if (t.startsWith(QLatin1String("http://"))) {
        t.remove(0, 7);
    }
    for (QChar fin : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
        const qsizetype i = t.indexOf(fin);
        if (i >= 0) t.truncate(i);
    }
    // Drops any user part before the host. The path must already be cut: in "ecole/a@b" the "@" is
    // not a host separator, and searching earlier would leave "b".
    const qsizetype arobase = t.lastIndexOf(u'@');
    if (arobase >= 0) t.remove(0, arobase + 1);
    if (t.isEmpty()) return {};

    QString nom;
    if (t.startsWith(u'[')) {
        // An IPv6 literal in brackets, with an optional port after it: never completed.
        const qsizetype ferme = t.indexOf(u']');
        if (ferme < 0) return {};
        nom = t.mid(1, ferme - 1);
        const QStringView apres = QStringView(t).mid(ferme + 1);
        // After the closing bracket only nothing or a colon is accepted.
        if (!url::est_ipv6(nom) || !(apres.isEmpty() || apres.startsWith(u':'))) return {};
    } else if (url::est_ipv6(t)) {
        // A bare literal such as "::1" gets brackets, so that its own colons are not read as the
        // start of a port. `nom` stays without them for the local host test.
        nom = t;
        t = u'[' + t + u']';
    } else {
        const qsizetype dp = t.indexOf(u':');
        nom = dp < 0 ? t : t.left(dp);
        // Only a port was given, as in ":8080".
        if (nom.isEmpty()) return {};
        if (!nom.contains(u'.') && !hote_local(nom)) {
            // The domain joins the name, before any port.
            nom += u'.' + DOMAINE_DES_ECOLES;
            t = nom + (dp < 0 ? QString() : t.mid(dp));
        }
    }
    // Plain http is chosen for local hosts alone, the same rule that adresse_sure applies.
    return (hote_local(nom) ? QStringLiteral("http://") : QStringLiteral("https://")) + t;
}

QString hote(const QString& adresse) {
    const url::Adresse a = url::decouper(adresse);
    return a.valide ? a.hote : QString();
}

// Accepts https for any non-empty host and http only for a local one; other schemes and addresses
// that cannot be split are refused.
bool adresse_sure(const QString& adresse) {
    const url::Adresse a = url::decouper(adresse);
    if (!a.valide || a.hote.isEmpty()) return false;
    if (a.schema == QLatin1String("https")) return true;
    if (a.schema == QLatin1String("http")) return hote_local(a.hote);
    return false;
}

// Scheme, host and port number must all match. An address that cannot be split, or whose port is
// not known, matches nothing, not even itself.
bool meme_origine(const QString& premiere, const QString& seconde) {
    const url::Adresse a = url::decouper(premiere);
    const url::Adresse b = url::decouper(seconde);
    if (!a.valide || !b.valide) return false;
    const std::optional<int> pa = a.numero_de_port();
    const std::optional<int> pb = b.numero_de_port();
    if (!pa || !pb) return false;
    return a.schema == b.schema && a.hote == b.hote && *pa == *pb;
}

// Compares the whole host, so a longer name ending in the same domain does not match; an invalid
// address gives an empty host, which cannot match either.
bool est_demo(const QString& adresse) { return hote(adresse) == DEMO_NOM + u'.' + DOMAINE_DES_ECOLES; }

}  // namespace config
