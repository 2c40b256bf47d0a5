<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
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
</context>
</TS>
