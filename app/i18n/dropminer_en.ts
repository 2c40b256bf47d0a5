<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Messages</name>
    <message>
        <source>на устройстве не осталось места</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>файл слишком велик</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>доступ запрещён</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>действие не разрешено</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>нет такого файла или каталога</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>файл уже существует</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>это каталог</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>часть пути — не каталог</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>файловая система только для чтения</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>слишком много уровней символических ссылок</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>слишком длинное имя файла</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>устройство или ресурс занят</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>ресурс временно недоступен</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>текстовый файл занят</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>слишком много открытых файлов</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>слишком много открытых файлов в системе</source>
        <translation>Too many open files in system</translation>
    </message>
    <message>
        <source>не удаётся выделить память</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>недопустимый аргумент</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>недопустимая ссылка между устройствами</source>
        <translation>Invalid cross-device link</translation>
    </message>
    <message>
        <source>нет такого устройства или адреса</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>нет такого устройства</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>обрыв канала</source>
        <translation>Broken pipe</translation>
    </message>
    <message>
        <source>в соединении отказано</source>
        <translation>Connection refused</translation>
    </message>
    <message>
        <source>соединение сброшено другой стороной</source>
        <translation>Connection reset by peer</translation>
    </message>
    <message>
        <source>время ожидания соединения истекло</source>
        <translation>Connection timed out</translation>
    </message>
    <message>
        <source>нет маршрута до узла</source>
        <translation>No route to host</translation>
    </message>
    <message>
        <source>сеть недоступна</source>
        <translation>Network is unreachable</translation>
    </message>
    <message>
        <source>предупреждение: </source>
        <translation>warning: </translation>
    </message>
</context>
<context>
    <name>TAddressNote</name>
    <message>
        <source>Адрес не http:// и не https://, страница не загружена: %1</source>
        <translation>The address is not http:// or https://, no page loaded: %1</translation>
    </message>
    <message>
        <source>В адресе нет номера NPC, страница не загружена: %1</source>
        <translation>The address has no NPC number, no page loaded: %1</translation>
    </message>
</context>
<context>
    <name>TBatchJournal</name>
    <message>
        <source>не записать журнал %1: %2</source>
        <translation>cannot write the journal %1: %2</translation>
    </message>
    <message>
        <source>его строки не целые</source>
        <translation>its lines are not whole</translation>
    </message>
    <message>
        <source>его строка id не такая, какие он пишет</source>
        <translation>its id line is not one it writes</translation>
    </message>
    <message>
        <source>его строка entry не такая, какие он пишет</source>
        <translation>its entry line is not one it writes</translation>
    </message>
    <message>
        <source>его строка outcome не такая, какие он пишет</source>
        <translation>its outcome line is not one it writes</translation>
    </message>
    <message>
        <source>его строка figures не такая, какие он пишет</source>
        <translation>its figures line is not one it writes</translation>
    </message>
    <message>
        <source>число вне допустимых пределов</source>
        <translation>a figure is out of range</translation>
    </message>
    <message>
        <source>он не кончается своей строкой end</source>
        <translation>it does not end with its own end line</translation>
    </message>
    <message>
        <source>строка сценария не такая, какие он пишет</source>
        <translation>a script line is not one it writes</translation>
    </message>
    <message>
        <source>он записан старой версией программы</source>
        <translation>it was written by an older version of the program</translation>
    </message>
    <message>
        <source>он повреждён: его заголовок (байты от 0 до %1) не проходит проверку</source>
        <translation>it is damaged: its head (bytes 0 to %1) fails its check</translation>
    </message>
    <message>
        <source>он от запуска с другими параметрами (--zero, --base-url ...)</source>
        <translation>it belongs to a run of other options (--zero, --base-url ...)</translation>
    </message>
    <message>
        <source>он от запуска с другим списком</source>
        <translation>it belongs to a run of another list</translation>
    </message>
    <message>
        <source>он повреждён на байте %1, запись страницы %2: %3</source>
        <translation>it is damaged at byte %1, page record %2: %3</translation>
    </message>
    <message>
        <source>её первая строка не такая, какие он пишет</source>
        <translation>its first line is not one it writes</translation>
    </message>
    <message>
        <source>у неё номер %1 там, где должна быть запись %2</source>
        <translation>it is numbered %1 where record %2 belongs</translation>
    </message>
    <message>
        <source>её длина вне допустимых пределов</source>
        <translation>its length is out of range</translation>
    </message>
    <message>
        <source>её байты не проходят проверку</source>
        <translation>its bytes fail its check</translation>
    </message>
    <message>
        <source>в списке всего %1 записей</source>
        <translation>the list has only %1 entries</translation>
    </message>
    <message>
        <source>она называет запись &apos;%1&apos; (NPC %2) там, где в списке &apos;%3&apos; (NPC %4)</source>
        <translation>it names entry &apos;%1&apos; (NPC %2) where the list has &apos;%3&apos; (NPC %4)</translation>
    </message>
    <message>
        <source>журнал %1 не обычный файл (папка, FIFO, устройство или ссылка)</source>
        <translation>the journal %1 is not a regular file (a folder, FIFO, device or link)</translation>
    </message>
    <message>
        <source>не открыть журнал %1: %2</source>
        <translation>cannot open the journal %1: %2</translation>
    </message>
    <message>
        <source>журнал %1 занят процессом %2</source>
        <translation>the journal %1 is held by process %2</translation>
    </message>
    <message>
        <source>не заблокировать журнал %1: %2</source>
        <translation>cannot lock the journal %1: %2</translation>
    </message>
    <message>
        <source>не прочитать журнал %1: %2</source>
        <translation>cannot read the journal %1: %2</translation>
    </message>
    <message>
        <source>журнал %1: %2</source>
        <translation>the journal %1: %2</translation>
    </message>
    <message>
        <source>он не открыт</source>
        <translation>not open</translation>
    </message>
    <message>
        <source>не удалить журнал %1: %2</source>
        <translation>cannot remove the journal %1: %2</translation>
    </message>
</context>
<context>
    <name>TBatchRun</name>
    <message>
        <source> и ещё %1</source>
        <translation> and %1 more</translation>
    </message>
    <message>
        <source>стандартный ввод</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>не прочитать список NPC %1: %2</source>
        <translation>cannot read the NPC list %1: %2</translation>
    </message>
    <message>
        <source>не прочитать список NPC %1: нет временной копии: %2</source>
        <translation>cannot read the NPC list %1: no temporary copy: %2</translation>
    </message>
    <message>
        <source>%1 пишет другой запуск (процесс %2); ничего не тронуто.</source>
        <translation>%1 is being written by another run (process %2); nothing was touched.</translation>
    </message>
    <message>
        <source>%1; ничего не тронуто.</source>
        <translation>%1; nothing was touched.</translation>
    </message>
    <message>
        <source>незаконченный запуск оставил свой журнал %1; %2 не тронут.
  --resume продолжает после его последней страницы; --restart выбрасывает его и начинает сначала.</source>
        <translation>an unfinished run left its journal %1; %2 was not touched.
  --resume goes on after its last page; --restart throws it away and starts again.</translation>
    </message>
    <message>
        <source>продолжаю после %1 из %2 записей (%3)</source>
        <translation>resuming after %1 of %2 entries (%3)</translation>
    </message>
    <message>
        <source>%1; ничего не тронуто.
  --restart выбрасывает его и начинает сначала.</source>
        <translation>%1; nothing was touched.
  --restart throws it away and starts again.</translation>
    </message>
    <message>
        <source>%1; ничего не загружено (--robots obey)</source>
        <translation>%1; nothing was fetched (--robots obey)</translation>
    </message>
    <message>
        <source>%1 строка</source>
        <translation>%1 row</translation>
    </message>
    <message>
        <source>строк: %1</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>, строк-комментариев: %1</source>
        <translation>, %1 comment lines</translation>
    </message>
    <message>
        <source>получено %1 КБ, по сети %2 КБ, %3 с</source>
        <translation>%1 KB received, %2 KB over the network, %3 s</translation>
    </message>
    <message>
        <source>получено %1 КБ, по сети в этом запуске %2 КБ, %3 с</source>
        <translation>%1 KB received, %2 KB over the network in this run, %3 s</translation>
    </message>
    <message>
        <source>готово: %1</source>
        <translation>done: %1</translation>
    </message>
    <message>
        <source>прервано: %1</source>
        <translation>interrupted: %1</translation>
    </message>
    <message>
        <source>остановлено: %1</source>
        <translation>stopped: %1</translation>
    </message>
    <message>
        <source>записей %1, страниц из хранилища %2, строк %3</source>
        <translation>%1 entries, %2 pages from the store, %3 rows</translation>
    </message>
    <message>
        <source>записей %1, страниц загружено %2, строк %3</source>
        <translation>%1 entries, %2 pages fetched, %3 rows</translation>
    </message>
    <message>
        <source>строк-комментариев в стандартном потоке ошибок %1</source>
        <translation>%1 comment lines on standard error</translation>
    </message>
    <message>
        <source>строк-комментариев %1</source>
        <translation>%1 comment lines</translation>
    </message>
    <message>
        <source>неудачных %1</source>
        <translation>%1 failed</translation>
    </message>
    <message>
        <source>пропущена %1 повторная запись</source>
        <translation>%1 repeated entry passed over</translation>
    </message>
    <message>
        <source>пропущено повторных записей: %1</source>
        <translation>%1 repeated entries passed over</translation>
    </message>
    <message>
        <source>хранилище: страниц прочитано %1, нет в нём %2</source>
        <translation>store: %1 pages read, %2 not there</translation>
    </message>
    <message>
        <source>хранилище: изменилось %1, не изменилось %2, новых %3, неудачных %4</source>
        <translation>store: %1 changed, %2 unchanged, %3 new, %4 failed</translation>
    </message>
    <message>
        <source>перебор окончен; сценарий не записан</source>
        <translation>the walk ended; no script was written</translation>
    </message>
    <message>
        <source>перебор окончен; %1 не тронут</source>
        <translation>the walk ended; %1 was not touched</translation>
    </message>
    <message>
        <source>%1 не тронут; %2 из %3 записей сохранены в %4.
  Чтобы продолжить, запустите ту же команду с --resume.</source>
        <translation>%1 was not touched; %2 of %3 entries are kept in %4.
  Run the same command with --resume to go on.</translation>
    </message>
    <message>
        <source>ни одна страница не пришла целиком; %1 не тронут.</source>
        <translation>no page came in whole; %1 was not touched.</translation>
    </message>
    <message>
        <source>%1 из %2 записей списка — не записи &quot;/ID&quot; (%3); это список NPC?</source>
        <translation>%1 of %2 entries of the list are not &quot;/ID&quot; entries (%3); is it an NPC list?</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>он не начинается с http:// или https://</source>
        <translation>it does not begin with http:// or https://</translation>
    </message>
    <message>
        <source>в нём есть пробел или управляющий знак</source>
        <translation>it holds a blank or a control character</translation>
    </message>
    <message>
        <source>в нём нет пути</source>
        <translation>it has no path</translation>
    </message>
    <message>
        <source>в имени узла есть &apos;?&apos; или &apos;#&apos;</source>
        <translation>its host holds &apos;?&apos; or &apos;#&apos;</translation>
    </message>
    <message>
        <source>у его &apos;[&apos; нет &apos;]&apos;</source>
        <translation>its &apos;[&apos; has no &apos;]&apos;</translation>
    </message>
    <message>
        <source>адрес в скобках не IPv6-адрес</source>
        <translation>the address in brackets is no IPv6 address</translation>
    </message>
    <message>
        <source>после его &apos;]&apos; идёт что-то, что не порт</source>
        <translation>something follows its &apos;]&apos; that is no port</translation>
    </message>
    <message>
        <source>в имени узла &apos;[&apos; или &apos;]&apos; не на месте</source>
        <translation>its host holds a &apos;[&apos; or &apos;]&apos; out of place</translation>
    </message>
    <message>
        <source>в нём нет узла</source>
        <translation>it has no host</translation>
    </message>
    <message>
        <source>его порт &apos;%1&apos; не число от 1 до 65535</source>
        <translation>its port &apos;%1&apos; is not a number from 1 to 65535</translation>
    </message>
    <message>
        <source>он не кончается на /npc/</source>
        <translation>it does not end in /npc/</translation>
    </message>
    <message>
        <source>неизвестный параметр &apos;%1&apos;</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>после &apos;%1&apos; нет значения</source>
        <translation>Missing value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>--proxy и --noproxy исключают друг друга</source>
        <translation>--proxy and --noproxy exclude each other</translation>
    </message>
    <message>
        <source>--proxy принимает адрес вида http://proxy.example:3128 (дано &apos;%1&apos;)</source>
        <translation>--proxy takes an address such as http://proxy.example:3128 (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--user-agent принимает текст в одну строку, без управляющих знаков</source>
        <translation>--user-agent takes a text on one line, without control characters</translation>
    </message>
    <message>
        <source>--header &apos;%1&apos; нельзя отправить: %2 (дайте &apos;Name: value&apos;)</source>
        <translation>--header &apos;%1&apos; cannot be sent: %2 (give &apos;Name: value&apos;)</translation>
    </message>
    <message>
        <source>--cookies нужно имя файла</source>
        <translation>--cookies needs a file name</translation>
    </message>
    <message>
        <source>--cookie-jar нужно имя файла</source>
        <translation>--cookie-jar needs a file name</translation>
    </message>
    <message>
        <source>--cacert нужно имя файла</source>
        <translation>--cacert needs a file name</translation>
    </message>
    <message>
        <source>--robots принимает warn или obey (дано &apos;%1&apos;)</source>
        <translation>--robots takes warn or obey (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не номер и не диапазон номеров FIRST-LAST (цифры, FIRST не больше LAST)</source>
        <translation>&apos;%1&apos; is not an id or a range FIRST-LAST of ids (digits, FIRST not above LAST)</translation>
    </message>
    <message>
        <source>больше %1 номеров</source>
        <translation>more than %1 ids</translation>
    </message>
    <message>
        <source>нет дисплея, на котором открыть окно (не задан ни DISPLAY, ни WAYLAND_DISPLAY); без окна запустите перебор в пакетном режиме: dropminer --list FILE (см. --help)</source>
        <translation>no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); without a window, run a walk in batch mode: dropminer --list FILE (see --help)</translation>
    </message>
    <message>
        <source>--lang принимает ru или en (дано &apos;%1&apos;)</source>
        <translation>--lang takes ru or en (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--demo отдаёт свои страницы; уберите --base-url</source>
        <translation>--demo serves its own pages; leave out --base-url</translation>
    </message>
    <message>
        <source>базовый адрес должен быть адресом http или https, который кончается на /npc/ (дано &apos;%1&apos;: %2)</source>
        <translation>the base address must be an http or https address ending in /npc/ (got &apos;%1&apos;: %2)</translation>
    </message>
    <message>
        <source>%1 нужен --list</source>
        <translation>%1 needs --list</translation>
    </message>
    <message>
        <source>лишний аргумент &apos;%1&apos;</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--list и --ids называют список дважды; дайте один</source>
        <translation>--list and --ids name the list twice; give one</translation>
    </message>
    <message>
        <source>--list нужно имя файла или - для стандартного ввода</source>
        <translation>--list needs a file name, or - for standard input</translation>
    </message>
    <message>
        <source>--output нужно имя файла</source>
        <translation>--output needs a file name</translation>
    </message>
    <message>
        <source>--interval принимает целое число миллисекунд от 0 до 2147483647 (дано &apos;%1&apos;)</source>
        <translation>--interval takes a whole number of milliseconds from 0 to 2147483647 (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--zero принимает простое число вроде 0.001 (дано &apos;%1&apos;)</source>
        <translation>--zero takes a plain number such as 0.001 (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--resume и --restart исключают друг друга</source>
        <translation>--resume and --restart exclude each other</translation>
    </message>
    <message>
        <source>%1 нужен --output FILE: журнал хранится рядом с ним</source>
        <translation>%1 needs --output FILE: the journal is kept beside it</translation>
    </message>
    <message>
        <source>--failed нужно имя файла</source>
        <translation>--failed needs a file name</translation>
    </message>
    <message>
        <source>--retries принимает целое число от 0 до 10 (дано &apos;%1&apos;)</source>
        <translation>--retries takes a whole number from 0 to 10 (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--timeout принимает целое число секунд от 1 до 86400 (дано &apos;%1&apos;)</source>
        <translation>--timeout takes a whole number of seconds from 1 to 86400 (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--table принимает простое имя: буква или _, затем буквы, цифры и _, не больше 64 (дано &apos;%1&apos;)</source>
        <translation>--table takes a plain name: a letter or _, then letters, digits and _, at most 64 (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>--format принимает sql, csv или jsonl (дано &apos;%1&apos;)</source>
        <translation>--format takes sql, csv or jsonl (got &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>%1 задаёт вид сценария SQL; в --format %2 нет операторов</source>
        <translation>%1 shapes the SQL script; --format %2 has no statements</translation>
    </message>
    <message>
        <source>--store нужно имя файла</source>
        <translation>--store needs a file name</translation>
    </message>
    <message>
        <source>--export берёт страницы из --store FILE; дайте его</source>
        <translation>--export takes the pages from --store FILE; give it</translation>
    </message>
    <message>
        <source>--export не отправляет запросов; уберите --demo</source>
        <translation>--export sends no request; leave out --demo</translation>
    </message>
    <message>
        <source>Справка: &apos;dropminer --help&apos;.</source>
        <translation>Try &apos;dropminer --help&apos;.</translation>
    </message>
    <message>
        <source>демонстрационный сервер не запускается: %1</source>
        <translation>the demo server cannot start: %1</translation>
    </message>
    <message>
        <source>окно не запускается: %1: %2
Окно приходит с пакетом dropminer; без него проходите список в пакетном режиме: dropminer --list FILE (см. --help)</source>
        <translation>the window cannot start: %1: %2
The window comes with the package dropminer; without it, walk a list in batch mode: dropminer --list FILE (see --help)</translation>
    </message>
    <message>
        <source>в ресурсах программы нет образцов страниц</source>
        <translation>the sample pages are missing from the program&apos;s resources</translation>
    </message>
    <message>
        <source>не удалось занять ни одного порта на 127.0.0.1</source>
        <translation>no port on 127.0.0.1 could be bound</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не принимает значения</source>
        <translation>Unexpected value after '%1'.</translation>
    </message>
</context>
<context>
    <name>TDropListEdit</name>
    <message>
        <source>Удалить выделенные строки</source>
        <translation>Delete selected lines</translation>
    </message>
    <message>
        <source>Очистить список</source>
        <translation>Clear the list</translation>
    </message>
    <message>
        <source>Отменить удаление</source>
        <translation>Undo deletion</translation>
    </message>
    <message>
        <source>Несохранённые строки списка пропадут. Очистить список?</source>
        <translation>The unsaved lines of the list will be lost. Clear the list?</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Оставить</source>
        <translation>Keep</translation>
    </message>
</context>
<context>
    <name>TDropListMenu</name>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Копировать всё</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>Сохранить как…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Сохранить неудачные записи как список NPC…</source>
        <translation>Save failed entries as an NPC list…</translation>
    </message>
    <message>
        <source>Заменять строки этих NPC (DELETE перед INSERT)</source>
        <translation>Replace the rows of these NPCs (DELETE before INSERT)</translation>
    </message>
    <message>
        <source>Имена предметов и NPC в комментариях</source>
        <translation>Item and NPC names in comments</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл:
%1
%2</source>
        <translation>The file could not be saved:
%1
%2</translation>
    </message>
    <message>
        <source>SQL (*.sql);;Все файлы (*)</source>
        <translation>SQL (*.sql);;All files (*)</translation>
    </message>
    <message>
        <source>В последнем переборе нет неудачных записей.</source>
        <translation>No entry of the last walk failed.</translation>
    </message>
    <message>
        <source>Сохранить неудачные записи</source>
        <translation>Save failed entries</translation>
    </message>
    <message>
        <source>Список NPC (*.txt);;Все файлы (*)</source>
        <translation>NPC list (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>THILoadDropAsk</name>
    <message>
        <source>В списке есть собранные строки. Заменить их строками файла «%1»?</source>
        <translation>The list holds collected lines. Replace them with the lines of the file “%1”?</translation>
    </message>
</context>
<context>
    <name>THIWalk</name>
    <message>
        <source>нет соединения</source>
        <translation>no connection</translation>
    </message>
    <message>
        <source>нет ответа (время ожидания истекло)</source>
        <translation>no answer (timed out)</translation>
    </message>
    <message>
        <source>загрузка не уложилась в 10 минут</source>
        <translation>the download took longer than 10 minutes</translation>
    </message>
    <message>
        <source>страница пришла не целиком</source>
        <translation>the page came incomplete</translation>
    </message>
    <message>
        <source>страница больше 64 МиБ</source>
        <translation>the page is larger than 64 MiB</translation>
    </message>
    <message>
        <source>адрес не http:// и не https://</source>
        <translation>the address is not http:// or https://</translation>
    </message>
    <message>
        <source>адрес с пробелом, кавычкой или управляющим знаком</source>
        <translation>the address has a blank, a quote or a control character</translation>
    </message>
    <message>
        <source>два разных Content-Length (страница ненадёжна)</source>
        <translation>two different Content-Length headers (the page cannot be trusted)</translation>
    </message>
    <message>
        <source>прокси недоступен</source>
        <translation>the proxy cannot be reached</translation>
    </message>
    <message>
        <source>слишком много перенаправлений</source>
        <translation>too many redirects</translation>
    </message>
    <message>
        <source>ответ не HTTP</source>
        <translation>the answer is not HTTP</translation>
    </message>
    <message>
        <source>нет в хранилище</source>
        <translation>not in the store</translation>
    </message>
    <message>
        <source>страница в хранилище повреждена</source>
        <translation>the page in the store is damaged</translation>
    </message>
    <message>
        <source>загрузка не удалась</source>
        <translation>the download failed</translation>
    </message>
    <message>
        <source>не страница NPC (ни данных о добыче, ни Quick Facts)</source>
        <translation>not an NPC page (neither loot data nor Quick Facts)</translation>
    </message>
    <message>
        <source>запись длиннее 2000 знаков</source>
        <translation>the entry is longer than 2000 characters</translation>
    </message>
    <message>
        <source>Перебор: %1 из %2, строк %3, ошибок %4</source>
        <translation>Walk: %1 of %2, rows %3, failed %4</translation>
    </message>
    <message>
        <source>Сайт закрыл доступ: %1 из %2, строк %3, ошибок %4</source>
        <translation>The site closed access: %1 of %2, rows %3, failed %4</translation>
    </message>
    <message>
        <source>Перебор остановлен: %1 из %2, строк %3, ошибок %4</source>
        <translation>Walk stopped: %1 of %2, rows %3, failed %4</translation>
    </message>
    <message>
        <source>Перебор окончен: %1 из %2, строк %3, ошибок %4</source>
        <translation>Walk finished: %1 of %2, rows %3, failed %4</translation>
    </message>
    <message>
        <source>, повторов пропущено %1</source>
        <translation>, repeats skipped %1</translation>
    </message>
    <message>
        <source>прокси отказал (HTTP %1)</source>
        <translation>the proxy refused (HTTP %1)</translation>
    </message>
    <message>
        <source>повтор %1 из %2 через %3 с</source>
        <translation>retry %1 of %2 in %3 s</translation>
    </message>
    <message>
        <source>строк %1</source>
        <translation>rows %1</translation>
    </message>
    <message>
        <source>Сайт не отвечает: %1 из %2, строк %3, ошибок %4</source>
        <translation>Site not answering: %1 of %2, rows %3, failed %4</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 ч %2 мин</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 мин</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 стр/мин, осталось ≈ %2</source>
        <translation>%1 pages/min, ≈ %2 left</translation>
    </message>
    <message>
        <source>Перебор остановлен: сайт не отвечает: %1 страниц подряд не пришли (нет соединения, нет ответа или ошибка сервера 5xx). Продолжите перебор позже.</source>
        <translation>Walk stopped: the site is not answering: %1 pages in a row did not come (no connection, no answer or a 5xx server error). Continue the walk later.</translation>
    </message>
    <message>
        <source>Перебор остановлен: %1 страниц подряд не пришли (HTTP 403, 429, не страница NPC или нет ответа); похоже, сайт закрыл доступ. Продолжите перебор позже.</source>
        <translation>Walk stopped: %1 pages in a row did not come (HTTP 403, 429, not an NPC page or no answer); the site seems to have closed access. Continue the walk later.</translation>
    </message>
    <message>
        <source>без ответа</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>%1 байт</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source> (по сети %1)</source>
        <translation> (%1 over the network)</translation>
    </message>
    <message>
        <source>, прокси %1</source>
        <translation>, proxy %1</translation>
    </message>
    <message>
        <source>вне перебора</source>
        <translation>outside the walk</translation>
    </message>
    <message>
        <source>перебор уже остановлен</source>
        <translation>the walk has stopped already</translation>
    </message>
    <message>
        <source>, строк-комментариев %1</source>
        <translation>, %1 comment lines</translation>
    </message>
</context>
<context>
    <name>THIWebBrowser</name>
    <message>
        <source>Веб-просмотр недоступен: %1</source>
        <translation>Web view unavailable: %1</translation>
    </message>
</context>
<context>
    <name>TListGuard</name>
    <message>
        <source>В списке есть несохранённые строки.</source>
        <translation>The list has unsaved lines.</translation>
    </message>
    <message>
        <source>Перебор ещё идёт; закрытие остановит его.</source>
        <translation>A walk is still running; closing stops it.</translation>
    </message>
    <message>
        <source>
Сохранить список перед закрытием?</source>
        <translation>
Save the list before closing?</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Закрыть без сохранения</source>
        <translation>Close without saving</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TListNote</name>
    <message>
        <source>нет такого файла</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>это папка</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>файл не читается</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>Список NPC не открыт (%1): %2</source>
        <translation>NPC list not opened (%1): %2</translation>
    </message>
    <message>
        <source>Открыт список NPC %1: записей %2</source>
        <translation>NPC list %1 opened: entries %2</translation>
    </message>
</context>
<context>
    <name>TNetCommand</name>
    <message>
        <source>конец строки внутри закончил бы заголовок запроса</source>
        <translation>a line end inside would end the request&apos;s head</translation>
    </message>
    <message>
        <source>управляющий знак</source>
        <translation>a control character</translation>
    </message>
    <message>
        <source>нет двоеточия между именем и значением</source>
        <translation>no colon between the name and the value</translation>
    </message>
    <message>
        <source>нет имени перед двоеточием</source>
        <translation>no name before the colon</translation>
    </message>
    <message>
        <source>знак, которого не может быть в имени заголовка</source>
        <translation>a character a header name cannot hold</translation>
    </message>
    <message>
        <source>не семь полей, разделённых табуляцией</source>
        <translation>not seven fields separated by tabs</translation>
    </message>
    <message>
        <source>нет домена</source>
        <translation>no domain</translation>
    </message>
    <message>
        <source>путь не начинается с /</source>
        <translation>a path that does not begin with /</translation>
    </message>
    <message>
        <source>флаг не TRUE и не FALSE</source>
        <translation>a flag that is not TRUE or FALSE</translation>
    </message>
    <message>
        <source>срок действия не целое число секунд</source>
        <translation>an expiry that is not a whole number of seconds</translation>
    </message>
    <message>
        <source>нет имени cookie</source>
        <translation>no cookie name</translation>
    </message>
    <message>
        <source>&apos;;&apos; в значении</source>
        <translation>a &apos;;&apos; in the value</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>не прочитать файл сертификатов %1: %2</source>
        <translation>cannot read the certificate file %1: %2</translation>
    </message>
    <message>
        <source>не прочитать файл cookie %1: %2</source>
        <translation>cannot read the cookie file %1: %2</translation>
    </message>
    <message>
        <source>%1: ещё %2 строк, которые не cookie</source>
        <translation>%1: %2 more lines that are no cookie</translation>
    </message>
    <message>
        <source>в %1 нет ни одного cookie</source>
        <translation>%1 holds no cookie</translation>
    </message>
    <message>
        <source>не записать файл cookie %1: %2</source>
        <translation>cannot write the cookie jar %1: %2</translation>
    </message>
</context>
<context>
    <name>TOption</name>
    <message>
        <source>все страницы загружены</source>
        <translation>every page fetched</translation>
    </message>
    <message>
        <source>сценарий или журнал не удалось записать</source>
        <translation>the script or the journal could not be written</translation>
    </message>
    <message>
        <source>неверный вызов, нечитаемый список, папка вывода, в которую нельзя писать, журнал, который мешает, повреждён или не обычный файл, или другой запуск, пишущий тот же вывод (ничего не записано)</source>
        <translation>bad usage, an unreadable list, an output folder that cannot be written, a journal in the way, damaged or not a regular file, or another run writing the same output (nothing written)</translation>
    </message>
    <message>
        <source>сценарий записан, но некоторые страницы не удались; или перебор остановился сам на закрытых страницах или на сайте, который не отвечает, или ни одна страница не пришла целиком (FILE не тронут; после остановки --resume продолжает)</source>
        <translation>script written but some pages failed; or the walk stopped itself on blocked pages or a site that does not answer, or no page came in whole (FILE untouched; after a stop --resume goes on)</translation>
    </message>
    <message>
        <source>прерван сигналом SIGHUP (FILE не тронут, --resume продолжает; без --output сценарий на этот момент идёт в стандартный вывод)</source>
        <translation>interrupted by SIGHUP (FILE untouched, --resume goes on; without --output the script so far goes to standard output)</translation>
    </message>
    <message>
        <source>прерван сигналом SIGINT (Ctrl+C), как 129; второй Ctrl+C через секунду или позже завершает сразу</source>
        <translation>interrupted by SIGINT (Ctrl+C), as 129; a second Ctrl+C a second or more later ends at once</translation>
    </message>
    <message>
        <source>прерван сигналом SIGTERM, как 129</source>
        <translation>interrupted by SIGTERM, as 129</translation>
    </message>
    <message>
        <source>список NPC, по записи &quot;/ID&quot; в строке; - читает стандартный ввод</source>
        <translation>the NPC list, one &quot;/ID&quot; entry a line; - reads standard input</translation>
    </message>
    <message>
        <source>список в виде номеров и диапазонов, например 200100-200150,200200</source>
        <translation>the list as ids and ranges instead, e.g. 200100-200150,200200</translation>
    </message>
    <message>
        <source>записать сценарий в FILE (он заменяется, только когда пройден весь список); до тех пор каждая страница записывается в журнал FILE.journal</source>
        <translation>write the script into FILE (replaced only when the whole list is walked); each page is journaled in FILE.journal until then</translation>
    </message>
    <message>
        <source>продолжить после последней страницы FILE.journal (новый запуск, если журнала нет)</source>
        <translation>go on after the last page of FILE.journal (a new run when there is none)</translation>
    </message>
    <message>
        <source>выбросить FILE.journal и начать сначала</source>
        <translation>throw FILE.journal away and start again</translation>
    </message>
    <message>
        <source>записать записи неудавшихся страниц в FILE, списком для --list</source>
        <translation>write the entries of the failed pages into FILE, as a list for --list</translation>
    </message>
    <message>
        <source>пауза между страницами в миллисекундах (по умолчанию 6000; 0: следующая страница сразу); первая страница загружается сразу</source>
        <translation>pause between pages in milliseconds (default 6000; 0: next page at once); the first page is fetched at once</translation>
    </message>
    <message>
        <source>загрузить страницу ещё раз, до N раз, после преходящей ошибки (по умолчанию 2; 0: никогда)</source>
        <translation>fetch a page again up to N times after a passing failure (default 2; 0: never)</translation>
    </message>
    <message>
        <source>бросить запрос, если столько секунд не пришло ни байта (по умолчанию 60)</source>
        <translation>give up on a request after this long without a byte (default 60)</translation>
    </message>
    <message>
        <source>шанс, записываемый для предмета с нулевым шансом (по умолчанию 0.001)</source>
        <translation>chance written for a zero-drop item (default 0.001)</translation>
    </message>
    <message>
        <source>базовый адрес страниц NPC, http(s) и на конце /npc/ (по умолчанию %1)</source>
        <translation>NPC page base address, http(s) and ending in /npc/ (default %1)</translation>
    </message>
    <message>
        <source>писать в стандартный поток ошибок только ошибки</source>
        <translation>print only errors on standard error</translation>
    </message>
    <message>
        <source>удалить строки загруженных NPC перед вставкой (одной транзакцией)</source>
        <translation>delete the rows of the NPCs fetched before inserting them (one transaction)</translation>
    </message>
    <message>
        <source>заканчивать каждую строку названием её предмета, строки каждого NPC — заголовком его страницы</source>
        <translation>end each row with its item&apos;s name, each NPC&apos;s rows with its page title</translation>
    </message>
    <message>
        <source>назвать таблицу NAME вместо droplist в CREATE TABLE, INSERT и DELETE (буква или _, затем буквы, цифры и _, не больше 64)</source>
        <translation>name the table NAME instead of droplist in CREATE TABLE, INSERT and DELETE (a letter or _, then letters, digits and _, at most 64)</translation>
    </message>
    <message>
        <source>не писать в сценарий оператор CREATE TABLE</source>
        <translation>leave the CREATE TABLE statement out of the script</translation>
    </message>
    <message>
        <source>sql (по умолчанию), csv (RFC 4180, строка заголовка) или jsonl (по объекту JSON в строке): строки как данные; строки-комментарии тогда идут в стандартный поток ошибок</source>
        <translation>sql (default), csv (RFC 4180, a header line) or jsonl (one JSON object a line): the rows as data; comment lines then go to standard error</translation>
    </message>
    <message>
        <source>хранить каждую загруженную страницу в хранилище страниц FILE (SQLite); страница, которая в нём есть, запрашивается с её If-None-Match и If-Modified-Since, а ответ 304 даёт сохранённую страницу</source>
        <translation>keep every page fetched in the page store FILE (SQLite); a page it holds is asked for with its If-None-Match and If-Modified-Since, and a 304 gives the kept page</translation>
    </message>
    <message>
        <source>брать страницы из --store FILE вместо загрузки: ничего не отправляется; страница, которой там нет, — неудача</source>
        <translation>take the pages from --store FILE instead of fetching them: nothing is sent; a page it lacks is a failure</translation>
    </message>
    <message>
        <source>работать со встроенным сервером с придуманными образцами страниц; &quot;--list demo&quot; проходит его список</source>
        <translation>use a built-in server with invented sample pages; &quot;--list demo&quot; walks its list</translation>
    </message>
    <message>
        <source>отправлять каждый запрос через этот прокси, http://[USER:PASSWORD@]HOST:PORT, вместо того, что называют http_proxy, https_proxy или all_proxy (no_proxy по-прежнему называет узлы, к которым идут напрямую); имя и пароль получает только прокси, как Basic-аутентификацию</source>
        <translation>send every request through this proxy, http://[USER:PASSWORD@]HOST:PORT, instead of the one http_proxy, https_proxy or all_proxy names (no_proxy still names the hosts reached directly); the user and password go to the proxy only, as Basic authentication</translation>
    </message>
    <message>
        <source>не использовать прокси вовсе, что бы ни называло окружение</source>
        <translation>use no proxy at all, whatever the environment names</translation>
    </message>
    <message>
        <source>текст агента в каждом запросе (по умолчанию: %1)</source>
        <translation>the agent text every request carries (default: %1)</translation>
    </message>
    <message>
        <source>ещё одна строка заголовка в каждом запросе, например &apos;Accept-Language: ru&apos;; можно давать несколько раз</source>
        <translation>one more header line in every request, e.g. &apos;Accept-Language: ru&apos;; may be given again</translation>
    </message>
    <message>
        <source>отправлять cookie из этого файла в формате Netscape (как его пишут curl, wget и дополнения браузеров) их собственным узлам и путям; файл читается в начале и никогда не записывается</source>
        <translation>send the cookies of this Netscape cookie file (as curl, wget and browser add-ons write it) to their own hosts and paths; the file is read at the start and never written</translation>
    </message>
    <message>
        <source>в конце записать имеющиеся cookie (прочитанные и установленные сайтом) в FILE, доступный для чтения только владельцу</source>
        <translation>at the end, write the cookies held (those read and those the site set) into FILE, readable by its owner only</translation>
    </message>
    <message>
        <source>просить страницы сжатыми (gzip, deflate, br); строки те же, что у всей страницы</source>
        <translation>ask for the pages compressed (gzip, deflate, br); the rows are those of the whole page</translation>
    </message>
    <message>
        <source>доверять центрам сертификации из этого файла PEM для сайта и https-прокси вместо системных</source>
        <translation>trust the certificate authorities of this PEM file for the site and an https proxy, instead of the system&apos;s</translation>
    </message>
    <message>
        <source>делать каждую паузу между страницами равной интервалу, умноженному на случайный множитель от 0.5 до 1.5</source>
        <translation>make each pause between pages the interval times a random factor from 0.5 to 1.5</translation>
    </message>
    <message>
        <source>прочитать robots.txt сайта перед первой страницей: warn сообщает, если он запрещает страницы NPC или просит паузу длиннее (Crawl-delay), и идёт дальше; obey останавливается перед первой страницей, если он запрещает хоть одну (код 2), и берёт более длинный Crawl-delay за интервал</source>
        <translation>read the site&apos;s robots.txt before the first page: warn says when it disallows NPC pages or asks a longer pause (Crawl-delay) and walks; obey stops before the first page when it disallows any (exit 2) and takes a longer Crawl-delay as the interval</translation>
    </message>
    <message>
        <source>строка на каждый запрос в стандартный поток ошибок: адрес, статус, байты, время и что из этого сделал перебор</source>
        <translation>one line per request on standard error: address, status, bytes, time, and what the walk made of it</translation>
    </message>
    <message>
        <source>язык окна и сообщений (по умолчанию: английский для локали, которая начинается с &quot;en&quot; в LANGUAGE, LC_ALL, LC_MESSAGES или LANG, русский для любой другой); сценарий SQL на обоих языках один и тот же</source>
        <translation>the language of the window and of the messages (default: English for a locale that begins with &quot;en&quot; in LANGUAGE, LC_ALL, LC_MESSAGES or LANG, Russian for any other); the SQL script is the same in both</translation>
    </message>
    <message>
        <source>показать эту справку</source>
        <translation>show this help</translation>
    </message>
    <message>
        <source>показать версию</source>
        <translation>show the version</translation>
    </message>
    <message>
        <source>[СЕТЕВОЙ ПАРАМЕТР]...</source>
        <translation>[NETWORK OPTION]...</translation>
    </message>
    <message>
        <source>Использование: dropminer [--base-url URL] %1</source>
        <translation>Usage: dropminer [--base-url URL] %1</translation>
    </message>
    <message>
        <source>[ПАРАМЕТР]...</source>
        <translation>[OPTION]...</translation>
    </message>
    <message>
        <source>Без --list открывает окно. С --list проходит список NPC без окна и пишет весь сценарий SQL (как его даёт «Копировать всё») в стандартный вывод или в FILE.</source>
        <translation>Without --list, opens the window. With --list, walks the NPC list without a window and writes the whole SQL script (as &quot;Copy all&quot; gives it) to standard output or FILE.</translation>
    </message>
    <message>
        <source>Коды завершения:</source>
        <translation>Exit status:</translation>
    </message>
</context>
<context>
    <name>TPageStore</name>
    <message>
        <source>база данных или диск заполнены</source>
        <translation>database or disk is full</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода диска</source>
        <translation>disk I/O error</translation>
    </message>
    <message>
        <source>не удаётся открыть файл базы данных</source>
        <translation>unable to open database file</translation>
    </message>
    <message>
        <source>попытка записи в базу данных только для чтения</source>
        <translation>attempt to write a readonly database</translation>
    </message>
    <message>
        <source>образ базы данных на диске повреждён</source>
        <translation>database disk image is malformed</translation>
    </message>
    <message>
        <source>файл не база данных</source>
        <translation>file is not a database</translation>
    </message>
    <message>
        <source>доступ запрещён</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>база данных заблокирована</source>
        <translation>database is locked</translation>
    </message>
    <message>
        <source>таблица базы данных заблокирована</source>
        <translation>database table is locked</translation>
    </message>
    <message>
        <source>не хватает памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>нет хранилища страниц %1</source>
        <translation>there is no page store %1</translation>
    </message>
    <message>
        <source>%1 не файл, значит, не хранилище страниц</source>
        <translation>%1 is not a file, so no page store</translation>
    </message>
    <message>
        <source>не открыть хранилище страниц %1: %2</source>
        <translation>cannot open the page store %1: %2</translation>
    </message>
    <message>
        <source>хранилищем страниц %1 нельзя пользоваться: %2</source>
        <translation>the page store %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>%1 — пустой файл, а не хранилище страниц</source>
        <translation>%1 is an empty file, not a page store</translation>
    </message>
    <message>
        <source>хранилище страниц %1 занято другой программой</source>
        <translation>the page store %1 is in use by another program</translation>
    </message>
    <message>
        <source>не создать хранилище страниц %1: %2</source>
        <translation>cannot make the page store %1: %2</translation>
    </message>
    <message>
        <source>%1 — база данных SQLite, но не хранилище страниц этой программы</source>
        <translation>%1 is an SQLite database, but not a page store of this program</translation>
    </message>
    <message>
        <source>у хранилища страниц %1 версия формата %2; эта программа читает версию %3</source>
        <translation>the page store %1 has format version %2; this program reads version %3</translation>
    </message>
    <message>
        <source>%1 не хранилище страниц (%2)</source>
        <translation>%1 is not a page store (%2)</translation>
    </message>
    <message>
        <source>не прочитать хранилище страниц %1: %2</source>
        <translation>cannot read the page store %1: %2</translation>
    </message>
    <message>
        <source>не записать хранилище страниц %1: %2</source>
        <translation>cannot write the page store %1: %2</translation>
    </message>
    <message>
        <source>модуль хранилища страниц не загружается: нет файла %1</source>
        <translation>the page store's module cannot be loaded: there is no file %1</translation>
    </message>
    <message>
        <source>модуль хранилища страниц не загружается: %1</source>
        <translation>the page store's module cannot be loaded: %1</translation>
    </message>
</context>
<context>
    <name>TRecoveryFile</name>
    <message>
        <source>не создать папку %1</source>
        <translation>cannot make the folder %1</translation>
    </message>
    <message>
        <source>не взять блокировку %1</source>
        <translation>cannot take the lock %1</translation>
    </message>
</context>
<context>
    <name>TRobotsCheck</name>
    <message>
        <source>robots.txt не прочитан (%1), а тогда запрещено всё</source>
        <translation>robots.txt could not be read (%1), and then everything is disallowed</translation>
    </message>
    <message>
        <source>robots.txt запрещает агенту «%1» страницы NPC (%2)</source>
        <translation>robots.txt disallows NPC pages for the agent &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>%1: %2 из %3, %4</source>
        <translation>%1: %2 of %3, %4</translation>
    </message>
    <message>
        <source>robots.txt просит паузу %1 с между страницами (Crawl-delay): интервал перебора %2 мс</source>
        <translation>robots.txt asks for a pause of %1 s between pages (Crawl-delay): walk interval %2 ms</translation>
    </message>
    <message>
        <source>robots.txt просит паузу %1 с между страницами (Crawl-delay), интервал перебора %2 мс</source>
        <translation>robots.txt asks for a pause of %1 s between pages (Crawl-delay), walk interval %2 ms</translation>
    </message>
</context>
<context>
    <name>TScriptOutput</name>
    <message>
        <source>не записать %1: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>не записать в стандартный вывод: %1</source>
        <translation>cannot write to standard output: %1</translation>
    </message>
</context>
<context>
    <name>TWalkAgainAsk</name>
    <message>
        <source>В списке SQL уже есть строки %1 NPC из этого перебора (%2). Заменить их прежние строки и строки ошибок новыми, оставить и те и другие (строки повторятся), или отменить перебор?</source>
        <translation>The SQL list already holds lines of %1 NPCs of this walk (%2). Replace their earlier lines and failure lines with the new ones, keep both (the lines repeat), or cancel the walk?</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Оставить оба</source>
        <translation>Keep both</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TWalkResume</name>
    <message>
        <source>Продолжить перебор (с %1 из %2)</source>
        <translation>Continue walk (from %1 of %2)</translation>
    </message>
</context>
<context>
    <name>TWindowAccess</name>
    <message>
        <source>Адрес страницы NPC</source>
        <translation>NPC page address</translation>
    </message>
    <message>
        <source>Список SQL</source>
        <translation>SQL list</translation>
    </message>
    <message>
        <source>Сведения о NPC</source>
        <translation>NPC facts</translation>
    </message>
    <message>
        <source>Заголовок страницы</source>
        <translation>Page title</translation>
    </message>
</context>
<context>
    <name>TWindowSession</name>
    <message>
        <source>Не удаётся вести файл восстановления в папке %1. Если окно закроется не как обычно (сбой, завершение процесса), собранные строки SQL пропадут: сохраняйте список (Ctrl+S).</source>
        <translation>The recovery file cannot be kept in the folder %1. If the window does not close normally (a crash, the process ended), the collected SQL lines are lost: save the list (Ctrl+S).</translation>
    </message>
    <message>
        <source>строк: %1</source>
        <translation>rows: %1</translation>
    </message>
    <message>
        <source>, ошибок: %1</source>
        <translation>, failed: %1</translation>
    </message>
    <message>
        <source>, других строк: %1</source>
        <translation>, other lines: %1</translation>
    </message>
    <message>
        <source>Прошлый сеанс окна закрылся не как обычно. Восстановить его список SQL (%1)?</source>
        <translation>The last window session did not close normally. Restore its SQL list (%1)?</translation>
    </message>
    <message>
        <source>
Незаконченный перебор можно будет продолжить.</source>
        <translation>
The unfinished walk can be continued.</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Не восстанавливать</source>
        <translation>Do not restore</translation>
    </message>
    <message>
        <source>%1: запись не удалась</source>
        <translation>%1: write failed</translation>
    </message>
    <message>
        <source>нет файла восстановления: %1</source>
        <translation>no recovery file: %1</translation>
    </message>
</context>
<context>
    <name>TWindowSettings</name>
    <message>
        <source>настройки %1: %2; взято значение по умолчанию</source>
        <translation>settings %1: %2; the default is used</translation>
    </message>
    <message>
        <source>файл не читается как настройки</source>
        <translation>the file cannot be read as settings</translation>
    </message>
    <message>
        <source>интервал не целое число миллисекунд от 0 до 2147483647</source>
        <translation>the interval is not a whole number of milliseconds from 0 to 2147483647</translation>
    </message>
    <message>
        <source>шанс нулевого дропа не простое число вроде 0.001</source>
        <translation>the zero-drop chance is not a plain number such as 0.001</translation>
    </message>
    <message>
        <source>базовый адрес не адрес http или https, который кончается на /npc/</source>
        <translation>the base address is not an http or https address ending in /npc/</translation>
    </message>
    <message>
        <source>папка последнего списка не папка</source>
        <translation>the folder of the last list is not a folder</translation>
    </message>
    <message>
        <source>язык ни ru, ни en</source>
        <translation>the language is neither ru nor en</translation>
    </message>
    <message>
        <source>место окна не сохранённая геометрия</source>
        <translation>the window&apos;s place is not a saved geometry</translation>
    </message>
    <message>
        <source>перебор, который продолжить, не число записей его списка</source>
        <translation>the walk to go on with is not a number of entries of its list</translation>
    </message>
    <message>
        <source>прокси пуст</source>
        <translation>the proxy is empty</translation>
    </message>
    <message>
        <source>текст агента нельзя отправить</source>
        <translation>the agent text cannot be sent</translation>
    </message>
    <message>
        <source>настройки %1: заголовок, который нельзя отправить, пропущен</source>
        <translation>settings %1: a header that cannot be sent is passed over</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Парсер поддерживает ссылки стандарта:</source>
        <translation>The parser takes addresses of the form:</translation>
    </message>
    <message>
        <source>Запустить перебор</source>
        <translation>Start walk</translation>
    </message>
    <message>
        <source>конец перебора</source>
        <translation>end of walk</translation>
    </message>
    <message>
        <source>Остановить перебор</source>
        <translation>Stop walk</translation>
    </message>
    <message>
        <source>Открыть список NPC</source>
        <translation>Open NPC list</translation>
    </message>
    <message>
        <source>Открыть базу</source>
        <translation>Open list</translation>
    </message>
    <message>
        <source>Загрузить дроп</source>
        <translation>Load drop</translation>
    </message>
    <message>
        <source>ID монстра</source>
        <translation>NPC ID</translation>
    </message>
    <message>
        <source>% выпадения нулевого дропа</source>
        <translation>Zero-drop chance %</translation>
    </message>
    <message>
        <source>таймер перебора  в мс</source>
        <translation>walk interval, ms</translation>
    </message>
    <message>
        <source>Ctrl+S: сохранить SQL</source>
        <translation>Ctrl+S: save SQL</translation>
    </message>
    <message>
        <source>%2Kb Трафика</source>
        <translation>%2Kb traffic</translation>
    </message>
    <message>
        <source>0Kb Трафика</source>
        <translation>0Kb traffic</translation>
    </message>
    <message>
        <source>Программа предназначена в ознакомительных целях.</source>
        <translation>The program is meant for study purposes.</translation>
    </message>
    <message>
        <source>Вставьте адрес страницы NPC в поле адреса или откройте список NPC и запустите перебор.</source>
        <translation>Paste an NPC page address into the address field, or open an NPC list and start the walk.</translation>
    </message>
    <message>
        <source>Строки SQL появляются в списке слева; правый щелчок по списку копирует или сохраняет их.</source>
        <translation>The SQL rows appear in the list on the left; a right click on the list copies or saves them.</translation>
    </message>
    <message>
        <source>Читаю robots.txt…</source>
        <translation>Reading robots.txt…</translation>
    </message>
    <message>
        <source>. Перебор не начат (--robots obey).</source>
        <translation>. The walk has not started (--robots obey).</translation>
    </message>
    <message>
        <source>%1; сетевые параметры, сохранённые с прошлого запуска, не используются</source>
        <translation>%1; the network options kept from an earlier start are not used</translation>
    </message>
    <message>
        <source>Сделано в DaRev.</source>
        <translation>Made by DaRev.</translation>
    </message>
</context>
</TS>
