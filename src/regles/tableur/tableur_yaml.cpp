// Lists written by another program as YAML, read through yaml-cpp's event stream twice: once to
// refuse what a list never needs (aliases, tags of application types, a second document, deep
// nesting) before anything is built, then to build the document, its plain scalars resolved by
// the YAML 1.1 rules with one exception: digits beginning with 0 stay a text.
#include "regles/tableur/tableur_yaml.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_json.h"
#include "regles/tableur/tableur_texte.h"
#include "socle/litteral.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tableur {

namespace {

using litteral::u;

// The document cannot be read as a list: the one sentence for every YAML fault.
struct MalForme {};
struct AvecAlias {};

const std::string STANDARD = "tag:yaml.org,2002:";

bool tag_standard(const std::string& tag, std::initializer_list<const char*> types) {
    if (tag == "?" || tag == "!") return true;
    if (tag.compare(0, STANDARD.size(), STANDARD) != 0) return false;
    const std::string type = tag.substr(STANDARD.size());
    for (const char* t : types)
        if (type == t) return true;
    return false;
}

bool tag_de_scalaire(const std::string& tag) {
    return tag_standard(tag, {"str", "int", "float", "bool", "null", "timestamp", "binary"});
}
bool tag_de_sequence(const std::string& tag) { return tag_standard(tag, {"seq", "omap", "pairs"}); }
bool tag_de_table(const std::string& tag) { return tag_standard(tag, {"map", "set"}); }

// The first reading: nothing is kept, an alias stops it at once, the other faults are noted and
// the stream read on (so that an alias after them still names itself); nesting too deep stops it.
class Verificateur : public YAML::EventHandler {
public:
    bool fautif = false;

    void OnDocumentStart(const YAML::Mark&) override {
        if (++documents_ > 1) fautif = true;
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override { throw AvecAlias{}; }
    void OnScalar(const YAML::Mark&, const std::string& tag, YAML::anchor_t, const std::string&) override {
        if (!tag_de_scalaire(tag)) fautif = true;
    }
    void OnSequenceStart(const YAML::Mark&, const std::string& tag, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        ouvrir(tag_de_sequence(tag));
    }
    void OnSequenceEnd() override { --profondeur_; }
    void OnMapStart(const YAML::Mark&, const std::string& tag, YAML::anchor_t, YAML::EmitterStyle::value) override {
        ouvrir(tag_de_table(tag));
    }
    void OnMapEnd() override { --profondeur_; }

private:
    int documents_ = 0;
    int profondeur_ = 0;
    void ouvrir(bool tag_permis) {
        if (!tag_permis) fautif = true;
        if (++profondeur_ > IMBRICATION_MAX) throw MalForme{};
    }
};

// ---- Scalars ----

QRegularExpression ancre(const char* m) {
    return QRegularExpression(QStringLiteral("^(?:") + QString::fromLatin1(m) + QStringLiteral(")$"));
}

const QRegularExpression& ENTIER() {
    static const QRegularExpression E = ancre(
        "[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(?:0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+");
    return E;
}
const QRegularExpression& REEL() {
    static const QRegularExpression R =
        ancre("[-+]?(?:[0-9][0-9_]*)\\.[0-9_]*(?:[eE][-+][0-9]+)?|\\.[0-9][0-9_]*(?:[eE][-+][0-9]+)?"
              "|[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\\.[0-9_]*|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN)");
    return R;
}
const QRegularExpression& HORODATAGE() {
    static const QRegularExpression H = ancre(
        "([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:(?:[Tt]|[ \\t]+)([0-9]{1,2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]*))?"
        "(?:[ \\t]*(Z|([-+])([0-9]{1,2})(?::([0-9]{2}))?))?)?");
    return H;
}
const QRegularExpression& JOUR_SEUL() {
    static const QRegularExpression J = ancre("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    return J;
}

bool est_chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digits of `t` in `base`, nothing when one is not a digit of it or when they overflow.
std::optional<long long> chiffres(const std::string& t, int base) {
    if (t.empty()) return std::nullopt;
    long long n = 0;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), n, base);
    if (ec != std::errc() || fin != t.data() + t.size()) return std::nullopt;
    return n;
}

// An integer as YAML 1.1 builds it: underscores dropped, 0b, 0x and a leading 0 giving the base,
// colons separating base-60 digits. Digits too many for a long long stay the text written; what
// is no integer at all (an explicit tag on other text) is a fault.
Valeur entier_yaml(const QString& ecrit) {
    std::string v = ecrit.toStdString();
    std::erase(v, '_');
    bool negatif = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        negatif = v[0] == '-';
        v.erase(0, 1);
    }
    std::optional<long long> n;
    if (v == "0") {
        n = 0;
    } else if (v.compare(0, 2, "0b") == 0) {
        n = chiffres(v.substr(2), 2);
    } else if (v.compare(0, 2, "0x") == 0) {
        n = chiffres(v.substr(2), 16);
    } else if (v.find(':') != std::string::npos) {
        long long total = 0;
        std::stringstream morceaux(v);
        std::string morceau;
        while (std::getline(morceaux, morceau, ':')) {
            const auto c = chiffres(morceau, 10);
            if (!c || total > (std::numeric_limits<long long>::max() - *c) / 60) {
                total = -1;
                break;
            }
            total = total * 60 + *c;
        }
        if (total >= 0) n = total;
    } else if (!v.empty() && v[0] == '0') {
        n = chiffres(v.substr(1), 8);
    } else {
        n = chiffres(v, 10);
    }
    if (n) return negatif ? -*n : *n;
    if (ENTIER().match(ecrit).hasMatch() && v != "0b" && v != "0x") return ecrit;
    throw MalForme{};
}

double reel_de(const std::string& t) {
    double x = 0;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
    if (t.empty() || fin != t.data() + t.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        throw MalForme{};
    return x;
}

// A floating value as YAML 1.1 builds it: underscores dropped, .inf and .nan, base-60 parts.
double reel_yaml(const QString& ecrit) {
    std::string v = ecrit.toLower().toStdString();
    std::erase(v, '_');
    double signe = 1;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        if (v[0] == '-') signe = -1;
        v.erase(0, 1);
    }
    if (v == ".inf") return signe * std::numeric_limits<double>::infinity();
    if (v == ".nan") return std::numeric_limits<double>::quiet_NaN();
    if (v.find(':') != std::string::npos) {
        double total = 0;
        std::stringstream morceaux(v);
        std::string morceau;
        while (std::getline(morceaux, morceau, ':')) total = total * 60 + reel_de(morceau);
        return signe * total;
    }
    return signe * reel_de(v);
}

// A timestamp as YAML 1.1 builds it: a day alone is a date, a day with its time a date-time (at
// its offset when one is written, else as written); a day or a time that does not exist is no
// timestamp.
Valeur horodatage(const QRegularExpressionMatch& m) {
    const auto n = [&](int i) { return m.captured(i).toInt(); };
    const QDate jour(n(1), n(2), n(3));
    if (!jour.isValid()) throw MalForme{};
    if (!m.hasCaptured(4) || m.captured(4).isEmpty()) return jour;
    const QString fraction = (m.captured(7) + QStringLiteral("000")).left(3);
    const QTime heure(n(4), n(5), n(6), fraction.toInt());
    if (!heure.isValid()) throw MalForme{};
    QTimeZone zone = QTimeZone::utc();
    if (m.captured(8) == QLatin1String("Z")) {
        zone = QTimeZone::utc();
    } else if (!m.captured(8).isEmpty()) {
        const int secondes = (n(10) * 3600 + n(11) * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        zone = QTimeZone(secondes);
    }
    return QDateTime(jour, heure, zone);
}

bool dans(const QString& t, std::initializer_list<const char*> mots) {
    for (const char* m : mots)
        if (t == QLatin1String(m)) return true;
    return false;
}

// The value of a scalar of an explicit standard tag.
Valeur sous_tag(const std::string& type, const QString& t) {
    if (type == "str") return t;
    if (type == "null") return std::monostate{};
    if (type == "bool") {
        const QString b = t.toLower();
        if (dans(b, {"yes", "true", "on"})) return true;
        if (dans(b, {"no", "false", "off"})) return false;
        throw MalForme{};
    }
    if (type == "int") return entier_yaml(t);
    if (type == "float") return reel_yaml(t);
    if (type == "timestamp") {
        const QRegularExpressionMatch m = HORODATAGE().match(t);
        if (!m.hasMatch()) throw MalForme{};
        return horodatage(m);
    }
    // binary: its bytes, read as UTF-8 text.
    return QString::fromUtf8(QByteArray::fromBase64(t.toLatin1()));
}

// A value as it stands in the parsed document; dates and date-times as binary values holding
// their ISO text (subtype 1 and 2), which `_depuis_objets` turns back into dates.
Json en_json(const Valeur& v) {
    if (const auto* t = std::get_if<QString>(&v)) return json::depuis(*t);
    if (const auto* b = std::get_if<bool>(&v)) return Json(*b);
    if (const auto* e = std::get_if<long long>(&v)) return Json(static_cast<std::int64_t>(*e));
    if (const auto* d = std::get_if<double>(&v)) return Json(*d);
    const auto binaire = [](const QString& iso, std::uint8_t sorte) {
        const std::string s = iso.toStdString();
        return Json::binary(std::vector<std::uint8_t>(s.begin(), s.end()), sorte);
    };
    if (const auto* j = std::get_if<QDate>(&v)) return binaire(j->toString(Qt::ISODate), 1);
    if (const auto* dt = std::get_if<QDateTime>(&v)) return binaire(dt->toString(Qt::ISODateWithMs), 2);
    return Json(nullptr);
}

// The text of a map key that is not a string, the one both the header and the lookup use.
std::string texte_de_cle(const Valeur& v) {
    if (const auto* t = std::get_if<QString>(&v)) return json::utf8(*t);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* e = std::get_if<long long>(&v)) return std::to_string(*e);
    if (const auto* d = std::get_if<double>(&v)) return json::utf8(_repr(*d));
    if (const auto* j = std::get_if<QDate>(&v)) return j->toString(Qt::ISODate).toStdString();
    if (const auto* dt = std::get_if<QDateTime>(&v)) return dt->toString(Qt::ISODateWithMs).toStdString();
    return {};
}

// The second reading: the document built, node by node.
class Batisseur : public YAML::EventHandler {
public:
    Json racine;

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override { feuille(std::monostate{}); }
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override { throw AvecAlias{}; }
    void OnScalar(const YAML::Mark&, const std::string& tag, YAML::anchor_t, const std::string& valeur) override {
        const QString t = QString::fromStdString(valeur);
        if (tag == "?" && valeur == "<<" && attend_une_cle())
            fusion_attendue();
        else if (tag == "?")
            feuille(_scalaire_yaml(t));
        else if (tag == "!")
            feuille(t);
        else
            feuille(sous_tag(tag.substr(STANDARD.size()), t));
    }
    void OnSequenceStart(const YAML::Mark&, const std::string& tag, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        ouvrir(Json::array(), tag);
    }
    void OnSequenceEnd() override { fermer(); }
    void OnMapStart(const YAML::Mark&, const std::string& tag, YAML::anchor_t, YAML::EmitterStyle::value) override {
        ouvrir(Json::object(), tag);
    }
    void OnMapEnd() override { fermer(); }

private:
    struct Cadre {
        Json valeur;
        std::string tag;
        bool cle_attendue = true;
        std::string cle;
        bool fusion = false;       // the pending key is the merge key « << »
        Json fusionnees = Json();  // the pairs merged in, in the order YAML 1.1 merges them
    };
    std::vector<Cadre> pile_;

    void fusion_attendue() {
        pile_.back().fusion = true;
        pile_.back().cle_attendue = false;
    }
    // The merge key's value: a map, or a list of maps of which the later ones give way to the
    // earlier; anything else is a fault.
    static void fusionner(Json& dans, const Json& v) {
        if (dans.is_null()) dans = Json::object();
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) dans[it.key()] = it.value();
            return;
        }
        if (!v.is_array()) throw MalForme{};
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            if (!it->is_object()) throw MalForme{};
            for (auto p = it->begin(); p != it->end(); ++p) dans[p.key()] = p.value();
        }
    }

    void placer(Json v) {
        if (pile_.empty()) {
            racine = std::move(v);
            return;
        }
        Cadre& c = pile_.back();
        if (c.valeur.is_array()) {
            c.valeur.push_back(std::move(v));
        } else if (c.fusion) {
            fusionner(c.fusionnees, v);
            c.fusion = false;
            c.cle_attendue = true;
        } else {
            c.valeur[c.cle] = std::move(v);
            c.cle_attendue = true;
        }
    }
    bool attend_une_cle() const {
        return !pile_.empty() && pile_.back().valeur.is_object() && pile_.back().cle_attendue;
    }
    void feuille(const Valeur& v) {
        if (attend_une_cle()) {
            pile_.back().cle = texte_de_cle(v);
            pile_.back().cle_attendue = false;
            return;
        }
        placer(en_json(v));
    }
    void ouvrir(Json v, const std::string& tag) {
        if (attend_une_cle()) throw MalForme{};  // a list or a map as a key names no column
        pile_.push_back(Cadre{std::move(v), tag, true, {}, false, Json()});
    }
    void fermer() {
        Cadre c = std::move(pile_.back());
        pile_.pop_back();
        if (c.tag == STANDARD + "omap" || c.tag == STANDARD + "pairs") {
            // A sequence of one-key maps: the pairs in order.
            Json paires = Json::array();
            for (const Json& e : c.valeur) {
                if (!e.is_object() || e.size() != 1) throw MalForme{};
                paires.push_back(Json::array({e.begin().key(), e.begin().value()}));
            }
            c.valeur = std::move(paires);
        }
        if (c.fusionnees.is_object()) {
            // The merged pairs first, the map's own after them, each own key overriding.
            Json r = std::move(c.fusionnees);
            for (auto it = c.valeur.begin(); it != c.valeur.end(); ++it) r[it.key()] = it.value();
            c.valeur = std::move(r);
        }
        placer(std::move(c.valeur));
    }
};

// The events handed on to a reader, each document required to begin past the one before: the
// parser hands out a document without taking a byte when the next token can begin no node (a `,`
// at block level), and would hand it out again for ever.
class Avancee : public YAML::EventHandler {
public:
    explicit Avancee(YAML::EventHandler& lecteur) : lecteur_(lecteur) {}

    void OnDocumentStart(const YAML::Mark& m) override {
        if (m.pos <= debut_) throw MalForme{};
        debut_ = m.pos;
        lecteur_.OnDocumentStart(m);
    }
    void OnDocumentEnd() override { lecteur_.OnDocumentEnd(); }
    void OnNull(const YAML::Mark& m, YAML::anchor_t a) override { lecteur_.OnNull(m, a); }
    void OnAlias(const YAML::Mark& m, YAML::anchor_t a) override { lecteur_.OnAlias(m, a); }
    void OnScalar(const YAML::Mark& m, const std::string& tag, YAML::anchor_t a, const std::string& v) override {
        lecteur_.OnScalar(m, tag, a, v);
    }
    void OnSequenceStart(const YAML::Mark& m, const std::string& tag, YAML::anchor_t a,
                         YAML::EmitterStyle::value style) override {
        lecteur_.OnSequenceStart(m, tag, a, style);
    }
    void OnSequenceEnd() override { lecteur_.OnSequenceEnd(); }
    void OnMapStart(const YAML::Mark& m, const std::string& tag, YAML::anchor_t a,
                    YAML::EmitterStyle::value style) override {
        lecteur_.OnMapStart(m, tag, a, style);
    }
    void OnMapEnd() override { lecteur_.OnMapEnd(); }
    void OnAnchor(const YAML::Mark& m, const std::string& nom) override { lecteur_.OnAnchor(m, nom); }

private:
    YAML::EventHandler& lecteur_;
    int debut_ = -1;
};

void parcourir(const std::string& texte, YAML::EventHandler& lecteur) {
    std::istringstream flux(texte);
    YAML::Parser analyseur(flux);
    Avancee garde(lecteur);
    while (analyseur.HandleNextDocument(garde)) {
    }
}

}  // namespace

Valeur _scalaire_yaml(const QString& t) {
    // Digits beginning with 0 are a telephone number or a matricule, never an octal number.
    if (t.size() >= 2 && t.front() == QLatin1Char('0') && std::all_of(t.begin(), t.end(), est_chiffre)) return t;
    if (t.isEmpty() || dans(t, {"~", "null", "Null", "NULL"})) return std::monostate{};
    if (dans(t, {"yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"})) return true;
    if (dans(t, {"no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"})) return false;
    const QChar c = t.front();
    const bool numerique = est_chiffre(c) || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
    if (!numerique) return t;
    if (REEL().match(t).hasMatch()) return reel_yaml(t);
    if (ENTIER().match(t).hasMatch()) return entier_yaml(t);
    if (est_chiffre(c)) {
        const QRegularExpressionMatch m = HORODATAGE().match(t);
        if (m.hasMatch() && (JOUR_SEUL().match(t).hasMatch() || m.hasCaptured(4))) return horodatage(m);
    }
    return t;
}

QList<Rangee> _lire_yaml(const QByteArray& octets) {
    const std::string texte = json::utf8(decoder(octets));
    const QString mal_forme = u("Le fichier YAML est mal formé.");
    Batisseur batisseur;
    try {
        Verificateur verificateur;
        parcourir(texte, verificateur);
        if (verificateur.fautif) throw MalForme{};
        parcourir(texte, batisseur);
    } catch (const AvecAlias&) {
        throw FichierIllisible(u("Ce YAML utilise des alias (&, *) : écrivez chaque ligne en entier."));
    } catch (const MalForme&) {
        throw FichierIllisible(mal_forme);
    } catch (const YAML::Exception& e) {
        // yaml-cpp looks an alias's anchor up before it reports the alias: an alias to no anchor
        // is an alias all the same.
        if (e.msg == YAML::ErrorMsg::UNKNOWN_ANCHOR)
            throw FichierIllisible(u("Ce YAML utilise des alias (&, *) : écrivez chaque ligne en entier."));
        throw FichierIllisible(mal_forme);
    }
    return _depuis_objets(batisseur.racine);
}

}  // namespace tableur
