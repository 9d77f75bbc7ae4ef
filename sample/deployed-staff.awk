# Writes the people of ou=Staff for the directory laid out as deployed, as
# LDIF on standard output: the same names on every run, in six scripts.
#
#   awk -v count=2000 -v base="ou=Staff,dc=example,dc=org" -f deployed-staff.awk
#
# Person n (from 0) takes script n % 6; within a script, index j = n / 6
# picks a given name (j % 10), a family name (j / 10 % 10) and, from the
# hundredth on, a second given name (j / 100 further along the list), so that
# no two people get the same cn. Han names are written family name first
# without a blank. uid and mail are ASCII and numbered.
function person(n,    s, j, g, f, m, given, cn) {
    s = n % scripts
    j = int(n / scripts)
    g = j % 10
    f = int(j / 10) % 10
    m = int(j / 100)
    if (m >= 10) {
        print "deployed-staff.awk: the name lists hold too few names for " count " people" > "/dev/stderr"
        exit 1
    }
    given = givens[s, g]
    if (m > 0)
        given = given (joined[s] ? "" : " ") givens[s, (g + m) % 10]
    cn = joined[s] ? families[s, f] given : given " " families[s, f]
    uid = sprintf("staff%04d", n + 1)
    print "dn: cn=" cn "," base
    print "objectClass: top"
    print "objectClass: person"
    print "objectClass: organizationalPerson"
    print "objectClass: inetOrgPerson"
    print "cn: " cn
    print "sn: " families[s, f]
    print "givenName: " given
    print "uid: " uid
    print "mail: " uid "@example.org"
    print "telephoneNumber: " sprintf("+1 202 555 %04d", 2000 + n)
    print "employeeNumber: " (n + 1)
    print "title: " titles[n % ntitles + 1]
    print ""
}

# Ten names of one script, separated by "|".
function names(list, s, table,    parts, i) {
    if (split(list, parts, "|") != 10) {
        print "deployed-staff.awk: script " s " needs ten names in " list > "/dev/stderr"
        exit 1
    }
    for (i = 1; i <= 10; i++)
        table[s, i - 1] = parts[i]
}

BEGIN {
    if (count == "")
        count = 2000
    if (base == "")
        base = "ou=Staff,dc=example,dc=org"
    scripts = 6
    # Latin with diacritics; several share a first letter with and without an accent.
    names("Ágnes|Åsa|Anders|Aurélie|Björn|Dóra|Émile|Jiří|Łucja|Søren", 0, givens)
    names("Andersson|Ångström|Bergström|Çelik|Dvořák|Håkansson|Kowalczyk|Müller|Nguyễn|Sørensen", 0, families)
    names("Αλέξανδρος|Αθηνά|Άννα|Γιώργος|Δήμητρα|Ελένη|Κώστας|Μαρία|Νίκος|Σοφία", 1, givens)
    names("Αντωνίου|Αλεξίου|Γεωργίου|Δημητρίου|Ιωάννου|Κωνσταντίνου|Νικολάου|Οικονόμου|Παπαδοπούλου|Σταύρου", 1, families)
    names("Александр|Алексей|Анна|Борис|Вера|Дмитрий|Екатерина|Иван|Ольга|Юрий", 2, givens)
    names("Антоненко|Бондаренко|Коваленко|Ковальчук|Кравченко|Лысенко|Мельник|Олейник|Ткаченко|Шевченко", 2, families)
    names("伟|芳|娜|敏|静|丽|强|磊|军|洋", 3, givens)
    names("王|李|张|刘|陈|杨|黄|赵|吴|周", 3, families)
    joined[3] = 1
    names("أحمد|أمينة|محمد|فاطمة|علي|عمر|ليلى|يوسف|مريم|نور", 4, givens)
    names("الأحمد|الحسن|العلي|الخطيب|المصري|الشامي|النجار|الحداد|السيد|القاسم", 4, families)
    names("אברהם|אסתר|דוד|חנה|יוסף|מרים|משה|נועה|רחל|שרה", 5, givens)
    names("אזולאי|אברמוביץ|בן דוד|ביטון|דהן|כהן|לוי|מזרחי|פרידמן|פרץ", 5, families)
    ntitles = split("Engineer|Analyst|Clerk|Designer|Technician|Manager|Consultant", titles, "|")
    for (n = 0; n < count; n++)
        person(n)
}
