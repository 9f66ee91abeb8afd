// Lists written by another program as JSON: the document parsed into the ordered Json through a
// handler that counts nesting, then made into the rows a spreadsheet reader gives (header row of
// the keys met, one row per object), every value keeping its kind.
#include "regles/tableur/tableur_json.h"
#include "regles/tableur/tableur_texte.h"
#include "socle/compte_fr.h"
#include "socle/litteral.h"
#include "socle/mesure_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tableur {

namespace {

using litteral::u;

[[noreturn]] void refuser(const QString& phrase) { throw FichierIllisible(phrase); }

const QString PAS_DE_LISTE = u("Le fichier ne contient pas de liste : attendu [{\"Prénom\": …, \"Nom\": …}, …].");
const QString ELEMENT = u("Chaque élément de la liste doit être un objet {\"Prénom\": …} ou une liste de valeurs.");

// A nested value as it is handed on: the dates of a YAML list (binary values) back to their ISO
// text, since nothing else inside a list or a map reads them.
Json sans_binaire(const Json& v) {
    if (v.is_binary()) {
        const auto& b = v.get_binary();
        return Json(std::string(b.begin(), b.end()));
    }
    if (v.is_array()) {
        Json r = Json::array();
        for (const Json& e : v) r.push_back(sans_binaire(e));
        return r;
    }
    if (v.is_object()) {
        Json r = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) r[it.key()] = sans_binaire(it.value());
        return r;
    }
    return v;
}

Valeur valeur_de(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return std::monostate{};
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return static_cast<long long>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const std::uint64_t n = v.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return static_cast<long long>(n);
        return QString::number(n);  // beyond a long long: its digits, which is its clean text
    }
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::string: return json::qstring(v.get_ref<const std::string&>());
    case Json::value_t::binary: {
        const auto& b = v.get_binary();
        const QString iso =
            QString::fromLatin1(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
        if (b.has_subtype() && b.subtype() == 1) return QDate::fromString(iso, Qt::ISODate);
        return QDateTime::fromString(iso, Qt::ISODateWithMs);
    }
    case Json::value_t::array:
    case Json::value_t::object: return Imbrique{sans_binaire(v)};
    case Json::value_t::discarded: break;
    }
    return std::monostate{};
}

// The line, counted from 1, of the byte at `decalage`.
int ligne_de(const std::string& texte, std::size_t decalage) {
    decalage = std::min(decalage, texte.size());
    return 1 + static_cast<int>(std::count(texte.begin(), texte.begin() + static_cast<std::ptrdiff_t>(decalage), '\n'));
}

// Builds the document as the parser reads it, refusing one level of nesting more than allowed.
class Constructeur : public nlohmann::json_sax<Json> {
public:
    Json racine;
    bool trop_profond = false;
    std::size_t position_erreur = 0;

    bool null() override { return poser(Json(nullptr)); }
    bool boolean(bool v) override { return poser(Json(v)); }
    bool number_integer(number_integer_t v) override { return poser(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return poser(Json(v)); }
    bool number_float(number_float_t v, const string_t& brut) override {
        // A whole number beyond 64 bits keeps its digits rather than become approximate. (The
        // parser writes the raw text with the C locale's decimal point, so only digits are tested.)
        if (brut.find_first_not_of("-0123456789") == std::string::npos) return poser(Json(brut));
        return poser(Json(v));
    }
    bool string(string_t& v) override { return poser(Json(std::move(v))); }
    bool binary(binary_t& v) override { return poser(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return ouvrir(Json::object()); }
    bool key(string_t& v) override {
        cle_ = std::move(v);
        return true;
    }
    bool end_object() override { return fermer(); }
    bool start_array(std::size_t) override { return ouvrir(Json::array()); }
    bool end_array() override { return fermer(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        position_erreur = position;
        return false;
    }

private:
    std::vector<Json*> pile_;
    string_t cle_;

    Json* placer(Json v) {
        if (pile_.empty()) {
            racine = std::move(v);
            return &racine;
        }
        Json& parent = *pile_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Json& place = parent[cle_];
        place = std::move(v);
        return &place;
    }
    bool poser(Json v) {
        placer(std::move(v));
        return true;
    }
    bool ouvrir(Json v) {
        if (static_cast<int>(pile_.size()) >= IMBRICATION_MAX) {
            trop_profond = true;
            return false;
        }
        pile_.push_back(placer(std::move(v)));
        return true;
    }
    bool fermer() {
        pile_.pop_back();
        return true;
    }
};

}  // namespace

QList<Rangee> _depuis_objets(const Json& donnees) {
    const Json* liste = &donnees;
    static const Json VIDE = Json::array();
    if (donnees.is_object()) {
        liste = &VIDE;
        for (auto it = donnees.begin(); it != donnees.end(); ++it)
            if (it.value().is_array()) {
                liste = &it.value();
                break;
            }
    }
    if (!liste->is_array() || liste->empty()) refuser(PAS_DE_LISTE);
    if (liste->size() > static_cast<std::size_t>(LIGNES_MAX))
        refuser(u("Le fichier compte ") + compte_fr::entier(static_cast<qint64>(liste->size())) +
                u(" lignes : au-delà de ") + compte_fr::entier(LIGNES_MAX) + u(", découpez-le en plusieurs fichiers."));
    for (const Json& e : *liste)
        if ((e.is_object() || e.is_array()) && e.size() > static_cast<std::size_t>(COLONNES_MAX))
            refuser(u("Une ligne compte plus de ") + QString::number(COLONNES_MAX) +
                    u(" colonnes : ce n'est pas une liste d'école."));
    QList<Rangee> lignes;
    lignes.reserve(static_cast<qsizetype>(liste->size()) + 1);
    if (std::all_of(liste->begin(), liste->end(), [](const Json& e) { return e.is_array(); })) {
        for (const Json& e : *liste) {
            Rangee r;
            r.reserve(static_cast<qsizetype>(e.size()));
            for (const Json& v : e) r << valeur_de(v);
            lignes << std::move(r);
        }
        return lignes;
    }
    if (!std::all_of(liste->begin(), liste->end(), [](const Json& e) { return e.is_object(); })) refuser(ELEMENT);
    // The keys in the order first met; each map's keys are texts already.
    std::vector<std::string> cles;
    QHash<QString, qsizetype> rang;
    Rangee entete;
    for (const Json& e : *liste)
        for (auto it = e.begin(); it != e.end(); ++it) {
            const QString t = json::qstring(it.key());
            if (rang.contains(t)) continue;
            rang.insert(t, entete.size());
            entete << t;
            cles.push_back(it.key());
        }
    lignes << entete;
    for (const Json& e : *liste) {
        Rangee r;
        r.reserve(entete.size());
        for (const std::string& c : cles) {
            const auto it = e.find(c);
            r << (it == e.end() ? Valeur{QString()} : valeur_de(*it));
        }
        lignes << std::move(r);
    }
    return lignes;
}

QList<Rangee> _lire_json(const QByteArray& octets) {
    const std::string texte = json::utf8(decoder(octets));
    Constructeur c;
    const bool lu = Json::sax_parse(texte, &c, nlohmann::detail::input_format_t::json, true, false);
    if (!lu) {
        const std::size_t ou = c.trop_profond ? json::mesurer(texte, IMBRICATION_MAX).trop_profond
                                              : (c.position_erreur == 0 ? 0 : c.position_erreur - 1);
        refuser(u("Le fichier JSON est mal formé (ligne ") + QString::number(ligne_de(texte, ou)) + u(")."));
    }
    return _depuis_objets(c.racine);
}

}  // namespace tableur
