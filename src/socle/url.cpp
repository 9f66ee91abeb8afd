/*
 * Splits an address into scheme, authority, path, query and fragment by cutting pieces off one
 * working string from the left, then takes user information, host and port out of the authority.
 * The small tests above the splitter judge characters, address literals and normalisation, and the
 * splitter calls them before it accepts a host. An early return leaves `valide` false although
 * some fields are already filled, so `valide` must be read first.
 */
#include "socle/url.h"

#include "socle/texte.h"

#include <QStringList>

namespace url {

namespace {

bool lettre_ascii(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool chiffre_ascii(QChar c) { return c >= u'0' && c <= u'9'; }
bool hexa(QChar c) { return chiffre_ascii(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool caractere_de_schema(QChar c) { return lettre_ascii(c) || chiffre_ascii(c) || c == u'+' || c == u'-' || c == u'.'; }

// Four decimal octets, no leading zero, each at most 255.
bool est_ipv4(QStringView s) {
    const auto octets = s.split(u'.');
    if (octets.size() != 4) return false;
    for (QStringView o : octets) {
        // The limit of three digits also keeps `toInt` far from overflow. An empty part comes from
        // text such as "1..2.3".
        if (o.isEmpty() || o.size() > 3) return false;
        for (QChar c : o) {
            if (!chiffre_ascii(c)) return false;
        }
        if (o.size() > 1 && o[0] == u'0') return false;
        if (o.toInt() > 255) return false;
    }
    return true;
}

bool groupe_hexa(QStringView g) {
    if (g.isEmpty() || g.size() > 4) return false;
    for (QChar c : g) {
        if (!hexa(c)) return false;
    }
    return true;
}

bool est_ipv6_sans_zone(QStringView s) {
    if (s.isEmpty()) return false;
    QList<QStringView> parts = s.split(u':');
    // The shortest address, "::", already splits into three empty parts.
    if (parts.size() < 3) return false;
    int groupes_ipv4 = 0;
    if (parts.last().contains(u'.')) {
        if (!est_ipv4(parts.last())) return false;
        parts.removeLast();
        groupes_ipv4 = 2;
    }
    const qsizetype total = parts.size() + groupes_ipv4;
    // Nine parts occur only with "::" at an end, as in "1:2:3:4:5:6:7::", which gives seven groups
    // and two empty parts.
    if (total > 9) return false;
    // "::" shows as an empty part inside the list; at the ends an empty part belongs to it.
    qsizetype saut = -1;
    const qsizetype fin_recherche = groupes_ipv4 ? parts.size() : parts.size() - 1;
    for (qsizetype i = 1; i < fin_recherche; ++i) {
        if (parts[i].isEmpty()) {
            if (saut >= 0) return false;
            saut = i;
        }
    }
    qsizetype premier = 0;
    qsizetype dernier = parts.size();  // exclusive
    if (saut >= 0) {
        if (parts.first().isEmpty()) {
            // An empty first part is legal only as the left half of a leading "::", so the gap
            // must be right after it; ":1::2" fails here.
            if (saut != 1) return false;
            premier = 1;
        }
        if (groupes_ipv4 == 0 && parts.last().isEmpty()) {
            if (saut != parts.size() - 2) return false;
            dernier = parts.size() - 1;
        }
        // The gap must stand for at least one group. "::1" has parts "", "", "1", so `premier` is
        // 1, one group is written and seven are implied.
        const qsizetype ecrits = (dernier - premier - 1) + groupes_ipv4;
        if (8 - ecrits < 1) return false;
        for (qsizetype i = premier; i < dernier; ++i) {
            if (i != saut && !groupe_hexa(parts[i])) return false;
        }
        return true;
    }
    if (total != 8) return false;
    // Without a gap, an empty part at either end is refused here as an empty group.
    for (QStringView g : parts) {
        if (!groupe_hexa(g)) return false;
    }
    return true;
}

// What may stand in brackets: an IPv6 address, or a future literal "v<hex>.<something>".
bool litteral_entre_crochets(const QString& h) {
    if (h.startsWith(u'v')) {
        qsizetype i = 1;
        while (i < h.size() && hexa(h[i])) ++i;
        return i > 1 && i < h.size() && h[i] == u'.' && i + 1 < h.size();
    }
    return est_ipv6(h);
}

// Index of the earliest of these characters from `depuis` on, or the size of the text when none
// occurs, so the caller can cut there without a special case.
qsizetype premier_de(const QString& s, qsizetype depuis, QStringView lesquels) {
    qsizetype fin = s.size();
    for (QChar c : lesquels) {
        const qsizetype i = s.indexOf(c, depuis);
        if (i >= 0 && i < fin) fin = i;
    }
    return fin;
}

bool ascii(const QString& s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80) return false;
    }
    return true;
}

// An authority whose characters would turn into a delimiter under compatibility normalisation
// (a "℀" reads as "a/c" once normalised) would name another host for whoever normalises it.
bool sure_sous_nfkc(const QString& autorite) {
    if (autorite.isEmpty() || ascii(autorite)) return true;
    QString n = autorite;
    // The delimiters really written are taken out first, so one found after normalisation can only
    // come from another character. "/" needs no removal: the authority ends before it.
    n.remove(u'@').remove(u':').remove(u'#').remove(u'?');
    const QString nfkc = n.normalized(QString::NormalizationForm_KC);
    if (nfkc == n) return true;
    for (QChar c : QStringView(u"/?#@:")) {
        if (nfkc.contains(c)) return false;
    }
    return true;
}

}  // namespace

bool est_ipv6(const QString& texte) {
    const qsizetype pourcent = texte.indexOf(u'%');
    if (pourcent < 0) return est_ipv6_sans_zone(texte);
    const QStringView zone = QStringView(texte).mid(pourcent + 1);
    // "fe80::1%eth0" passes with the zone "eth0"; an empty zone or a second "%" is refused.
    if (zone.isEmpty() || zone.contains(u'%')) return false;
    return est_ipv6_sans_zone(QStringView(texte).left(pourcent));
}

std::optional<int> Adresse::numero_de_port() const {
    if (port.isEmpty()) return -1;
    int valeur = 0;
    for (QChar c : port) {
        if (!chiffre_ascii(c)) return std::nullopt;
        valeur = valeur * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps `valeur` from overflowing, however long the port is.
        if (valeur > 65535) return std::nullopt;
    }
    return valeur;
}

Adresse decouper(const QString& texte) {
    Adresse a;
    qsizetype debut = 0;
    while (debut < texte.size() && texte[debut].unicode() <= 0x20) ++debut;
    QString s = texte.mid(debut);
    s.remove(u'\t').remove(u'\r').remove(u'\n');

    const qsizetype deux_points = s.indexOf(u':');
    // A character not allowed in a scheme before the colon leaves the text whole, so "a/b:c" is
    // all path. "localhost:8080" does match: scheme "localhost", path "8080".
    if (deux_points > 0 && lettre_ascii(s[0])) {
        bool schema = true;
        for (qsizetype i = 1; i < deux_points && schema; ++i) schema = caractere_de_schema(s[i]);
        if (schema) {
            a.schema = s.left(deux_points).toLower();
            s = s.mid(deux_points + 1);
        }
    }

    if (s.startsWith(QLatin1String("//"))) {
        const qsizetype fin = premier_de(s, 2, u"/?#");
        a.a_autorite = true;
        a.autorite = s.mid(2, fin - 2);
        s = s.mid(fin);
    }

    // The fragment goes first because a "?" after "#" belongs to it: "p#a?b" has the fragment
    // "a?b" and no query.
    const qsizetype diese = s.indexOf(u'#');
    if (diese >= 0) {
        a.fragment = s.mid(diese + 1);
        s.truncate(diese);
    }
    const qsizetype question = s.indexOf(u'?');
    if (question >= 0) {
        a.requete = s.mid(question + 1);
        s.truncate(question);
    }
    a.chemin = s;

    const QString& autorite = a.autorite;
    // The last "@" counts: "a@b@c" gives user "a@b" and host "c". With none, the index is -1 and
    // the `mid` below keeps the whole authority.
    const qsizetype arobase = autorite.lastIndexOf(u'@');
    if (arobase >= 0) a.utilisateur = autorite.left(arobase);
    const QString hote_et_port = autorite.mid(arobase + 1);
    // Brackets are looked for in the whole authority, so a pair inside the user information leads
    // to the bracket branch and is refused there.
    const bool ouvrant = autorite.contains(u'[');
    const bool fermant = autorite.contains(u']');
    if (ouvrant != fermant) return a;
    QString hote;
    if (ouvrant) {
        // One bracketed part, right after the user information, then nothing or ":" and the port.
        if (!hote_et_port.startsWith(u'[')) return a;
        const qsizetype ferme = hote_et_port.indexOf(u']');
        if (ferme < 0) return a;
        hote = hote_et_port.mid(1, ferme - 1);
        const QString apres = hote_et_port.mid(ferme + 1);
        if (!apres.isEmpty() && !apres.startsWith(u':')) return a;
        if (!litteral_entre_crochets(hote)) return a;
        // For "[::1]:443", `apres` is ":443" and the port "443"; an empty `apres` gives an empty
        // port.
        a.port = apres.mid(1);
    } else {
        // The first colon ends the host. "h:1:2" gets the port "1:2", kept as written;
        // `numero_de_port` then answers nullopt.
        const qsizetype dp = hote_et_port.indexOf(u':');
        hote = dp < 0 ? hote_et_port : hote_et_port.left(dp);
        if (dp >= 0) a.port = hote_et_port.mid(dp + 1);
    }
    if (!sure_sous_nfkc(autorite)) return a;
    // The host is set last, so it stays empty whenever the text is refused.
    a.hote = texte::minuscules(hote);
    a.valide = true;
    return a;
}

}  // namespace url
